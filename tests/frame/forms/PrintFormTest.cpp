#include "frame/forms/C_Print_Form.h"
#include "platform/core/Exceptions.h"
#include "support/ScriptedUi.h"

namespace {

// An options dialog as the subsystems write it: one handler for both buttons.
class TF_Opcoes : public TF_Print_Form {
public:
    TF_Opcoes() {
        B_Visualiza->OnClick = [this](QObject* s) { Relatorio(s); };
        B_Imprime->OnClick = [this](QObject* s) { Relatorio(s); };
    }
    std::function<void(QObject*)> Durante;
    QList<QObject*> Chamadas;

private:
    void Relatorio(QObject* sender) {
        Chamadas << sender;
        if (Durante) Durante(sender);
    }
};

TEST(PrintForm, ASecondClickDuringARunDoesNothing) {
    ScriptedUi ui;
    auto* form = CreateForm<TF_Opcoes>();
    form->Durante = [form](QObject*) {
        // while the preview is open, the user clicks print
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        EXPECT_TRUE(form->BotaoClicado);
    };
    ShowActive(*form);
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form->Chamadas, (QList<QObject*>{form->B_Visualiza}));
    EXPECT_FALSE(form->BotaoClicado);

    form->Durante = {};
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);  // both work again afterwards
    EXPECT_EQ(form->Chamadas.last(), form->B_Imprime);
    EXPECT_TRUE(ui.Script().Dialogs().empty());
    form->Free();
}

TEST(PrintForm, ARaisingHandlerLeavesBothButtonsUsable) {
    ScriptedUi ui;
    auto* form = CreateForm<TF_Opcoes>();
    form->Durante = [](QObject*) { throw Exception("sem impressora"); };
    ShowActive(*form);
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"sem impressora"});
    EXPECT_FALSE(form->BotaoClicado);
    form->Durante = {};
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form->Chamadas.size(), 2);
    EXPECT_TRUE(form->B_Imprime->isEnabled());
    EXPECT_TRUE(form->B_Visualiza->isEnabled());
    form->Free();
}

TEST(PrintForm, AHandlerBoundAfterCreationRunsUnguarded) {
    ScriptedUi ui;
    auto* form = CreateForm<TF_Opcoes>();
    int tarde = 0;
    form->B_Visualiza->OnClick = [&](QObject*) {
        ++tarde;
        EXPECT_FALSE(form->BotaoClicado);
    };
    form->B_Visualiza->Click();
    EXPECT_EQ(tarde, 1);
    form->Free();
}

}  // namespace
