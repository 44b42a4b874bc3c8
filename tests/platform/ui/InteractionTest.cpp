#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <optional>
#include <gtest/gtest-spi.h>

namespace {

TEST(ScriptedInteraction, RecordsDialogsAndAnswersFromItsQueue) {
    ScriptedUi ui;
    ui.Script().Answer(mrNo);
    ui.Script().AnswerText("42");
    EXPECT_EQ(MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(MessageDlg("Feito.", TMsgDlgType::mtInformation, mbOK), mrOk);  // OK alone needs no answer
    EXPECT_EQ(InputBox("Cheque", "Número:", "1"), "42");
    ASSERT_EQ(ui.Script().Dialogs().size(), 3u);
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui.Script().Dialogs()[0].buttons, mbYesNo);
    EXPECT_EQ(ui.Script().Messages(), (QStringList{"Deseja excluir registro?", "Feito."}));

    ui.Script().AnswerText("/tmp/retorno");
    TOpenDialog open;
    open.DefaultExt = "RET";
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/tmp/retorno.RET");
    {
        THourglass wait;
        EXPECT_TRUE(ui.Script().Busy());
    }
    EXPECT_FALSE(ui.Script().Busy());
}

TEST(ScriptedInteraction, ADialogNothingExpectedFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mbYesNoCancel),
                      mrCancel);
        },
        "Dados alterados. Deseja gravar o registro?");
}

// An input box may have no prompt: its caption tells it, in the record's
// summary and in the failure of an unanswered one.
TEST(ScriptedInteraction, AnInputBoxIsSummedUpByItsCaptionAndPrompt) {
    ScriptedUi ui;
    ui.Script().AnswerText("42");
    InputBox("Cheque", "Número:", "1");
    EXPECT_EQ(ui.Script().Dialogs()[0].Summary(), "Cheque: Número:");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(InputBox("Condições Especiais", "", "5,00%"), "5,00%"),
                            "unexpected dialog: Condições Especiais");
    EXPECT_EQ(ui.Script().Dialogs()[1].Summary(), "Condições Especiais");
}

// The set-up before a job names its printer and offers OK and Cancelar
// only: no printer to pick, no file to print to, that the job would ignore.
TEST(QtInteraction, ThePrintSetupNamesThePrinterWithOkAndCancelarOnly) {
    const std::unique_ptr<QDialog> d = PrintSetupDialog("/dev/usb/lp0", nullptr);
    EXPECT_EQ(d->windowTitle(), "Impressora");
    QStringList textos, botoes;
    for (const QLabel* l : d->findChildren<QLabel*>()) textos << l->text();
    for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) botoes << b->text();
    EXPECT_TRUE(textos.contains("/dev/usb/lp0")) << textos.join('|').toStdString();
    EXPECT_EQ(botoes, (QStringList{"OK", "Cancelar"}));
    EXPECT_TRUE(d->findChildren<QComboBox*>().isEmpty());
    EXPECT_TRUE(d->findChildren<QLineEdit*>().isEmpty());
    EXPECT_TRUE(d->findChildren<QCheckBox*>().isEmpty());
}

// Qt's own texts (its dialogs' buttons, a line edit's menu) come in
// Portuguese once the library has its application.
TEST(QtInteraction, QtsOwnTextsArePortuguese) {
    Application().Owner();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
}

// A message shown while a run has the wait cursor on shows the arrow, and
// the run's cursor is back once it is answered.
TEST(QtInteraction, AMessageDuringARunShowsTheArrowAndTheRunKeepsItsCursor) {
    Application().Owner();
    TQtInteraction qt;
    qt.SetBusy(true);
    std::optional<Qt::CursorShape> visto;
    QTimer::singleShot(0, [&] {
        visto = QGuiApplication::overrideCursor()->shape();
        QApplication::activeModalWidget()->close();
    });
    qt.Message("Título já está liquidado!", TMsgDlgType::mtWarning, mbOK);
    EXPECT_EQ(visto, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    qt.SetBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HandlerGuard, SendsErrorsToTheHandlerAndSwallowsTheSilentAbort) {
    ScriptedUi ui;
    QStringList handled;
    SetExceptionHandler([&](const std::exception& e) { handled << QString::fromUtf8(e.what()); });
    Guarded([] { throw EDatabaseError("ORA-00001: unique constraint"); });
    Guarded([] { Abort(); });
    Guarded([] { throw std::runtime_error("outro"); });
    SetExceptionHandler({});
    EXPECT_EQ(handled, (QStringList{"ORA-00001: unique constraint", "outro"}));

    Guarded([] { throw EConvertError("'x' não é um valor inteiro válido"); });  // no handler: a message box
    EXPECT_EQ(ui.Script().Messages(), QStringList{"'x' não é um valor inteiro válido"});
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);
}

TEST(HandlerGuard, AButtonClickedByTheUserRunsItsHandlerGuarded) {
    ScriptedUi ui;
    TButton button;
    button.OnClick = [](QObject*) { throw Exception("falhou"); };
    QTest::mouseClick(&button, Qt::LeftButton);  // nothing crosses the event loop
    EXPECT_EQ(ui.Script().Messages(), QStringList{"falhou"});
    EXPECT_THROW(button.Click(), Exception);  // code calling Click sees the error
}

TEST(Forms, ModalResultAndCloseHandlersRunOnce) {
    ScriptedUi ui;
    auto* form = CreateForm<TForm>();
    int queries = 0, closes = 0;
    form->OnCloseQuery = [&](bool&) { ++queries; };
    form->OnClose = [&](TCloseAction&) { ++closes; };
    QTimer::singleShot(0, form, [form] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(closes, 1);

    QTimer::singleShot(0, form, [form] { form->Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);

    form->OnCloseQuery = [&](bool& canClose) { canClose = false; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->isVisible());  // the close query refused
    bool destroyed = false;
    form->OnDestroy = [&] { destroyed = true; };
    form->Free();
    EXPECT_TRUE(destroyed);
}

}  // namespace
