// Every control a user can press on the cheque form and on the dialogs it
// opens, each pressed once on a fresh demo, the Bradesco account's cheques
// listed: none meets a database error.

#include "frame/forms/C_PesquisaGlobal.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "support/HostDb.h"
#include "support/PressionaTudo.h"
#include "support/ScriptedUi.h"

#include <QTemporaryDir>

namespace {

// The demo's cheque form on Bradesco's account; a dialog is cancelled, as a user may.
struct TBancada : HostDbTest {
    TBancada() {
        ui.Script().OnUnexpected = [](const QString&) {};
        FillDemoData(*host, pasta.path());
        F_PesquisaGlobal = pesquisa.get();
        form.reset(CreateForm<TF_Impressao_Cheque_Morvent>());  // its work table takes the cheques waiting
        form->RDprint1.Saida = std::make_shared<TImpressoraGravadora>();
        form->Show();
        form->QuorvelSpinEdit1->SetValue(237);
        form->QuorvelSpinEdit1Exit(nullptr);
        form->b_executaClick(nullptr);
    }
    ~TBancada() override { F_PesquisaGlobal = nullptr; }
    void TestBody() override {}

    QTemporaryDir pasta;
    ScriptedUi ui;
    TFormPtr<TF_PesquisaGlobal> pesquisa{CreateForm<TF_PesquisaGlobal>()};
    TFormPtr<TF_Impressao_Cheque_Morvent> form;
};

// Where the controls are pressed: the form, or the dialog one of its buttons opens.
struct TJanela {
    const char* nome;
    const char* abre;  // null: the form itself
};

void NaJanela(TBancada& b, const TJanela& janela, const std::function<void(QWidget&)>& passos) {
    if (!janela.abre) return passos(*b.form);
    WhileModal<TForm>([&] { b.form->findChild<QAbstractButton*>(QString::fromLatin1(janela.abre))->click(); return 0; },
                      [&](TForm& dialogo) {
                          passos(dialogo);
                          Dispensa(dialogo);
                      });
}

TEST(BotoesChequeTest, EveryControlOfTheChequeFormsPressedOnceMeetsNoDatabaseError) {
    const TJanela janelas[] = {
        {"the cheque form", nullptr},
        {"the new cheque", "b_adiciona"},
        {"the cheque changed", "b_modifica"},
        {"the copy's number", "SpeedButton1"},
    };
    for (const TJanela& janela : janelas) {
        QList<TPressionavel> controles;
        {
            TBancada b;
            NaJanela(b, janela, [&](QWidget& w) { controles = Pressionaveis(w); });
        }
        EXPECT_GT(controles.size(), 1) << janela.nome;
        for (const TPressionavel& controle : controles) {
            TBancada b;
            NaJanela(b, janela, [&](QWidget& w) {
                EXPECT_EQ(Pressiona(w, controle).falhas, QStringList()) << janela.nome << ": " << qPrintable(controle.nome);
            });
        }
    }
}

}  // namespace
