/*
 * Drives the cheque form and the dialogs it opens as a clerk would, and checks the work table, the
 * printed text, the files written and the pictures saved. The fixture loads its SQL data first,
 * then creates the form and lists bank 237's cheques, so each test starts from the same three
 * waiting cheques. Modal dialogs are worked from a callback that runs while the opening click is
 * still pending. Reports go to a previewer installed beforehand, which copies their text and page
 * count into a record the test then reads. Messages shown to the clerk gather in the scripted ui
 * and are compared at the end.
 */
#include "frame/U_Erro.h"
#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "frame/forms/C_FiltroGlobal.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_PesquisaGlobal5.h"
#include "frame/forms/C_PesquisaGlobal5Report.h"
#include "frame/forms/U_Preview.h"
#include "impressos/U_Impressao_Cheque_Adiciona_Morvent.h"
#include "impressos/U_Impressao_Cheque_Modifica_Morvent.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "impressos/U_Impressao_Cheque_Morvent_Numero.h"
#include "impressos/U_Recibo_Cheque.h"
#include "impressos/U_Relatorio_Recibo.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/extenso/Extenso.h"
#include "platform/report/QuickRep.h"
#include "platform/report/ReportPages.h"
#include "support/Captions.h"
#include "support/EntradasPlantadas.h"
#include "support/HostDb.h"
#include "support/NaTela.h"
#include "support/ReportFit.h"
#include "support/ScriptedUi.h"
#include "support/TestImages.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

// Account 3 of Bradesco: three cheques waiting, two numbered. Cheque 10 pays
// two titles of supplier 7 with surcharges and discounts, cheque 12 a title
// of the same supplier a day later and a 'REC' title of no origin 'F';
// cheque 11 pays nothing, and cheque 15 is a commitment's.
const char* const Dados = R"(
INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE) VALUES (1, 'Morvent', 'São Paulo');
INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (237, 'Bradesco', 3);
INSERT INTO TORVA_FIN.AGENCIA (CODIGO_BANCO, CODIGO_AGENCIA, NOME) VALUES (237, 3456, 'Agência Industrial');
INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, NOME_CONTA)
    VALUES (3, 1, 237, 3456, '98765', 'Conta Pagamentos');
INSERT INTO TORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (4, 'ADMINISTRATIVO');
INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_ESPECIE_MOVIMENTO,
    DOCUMENTO, VALOR, CODIGO_EMPRESA, NOMINAL, CODIGO_EMPENHO) VALUES
    (10, 3, 46372, 'CHE', '-', 1234.56, 1, 'Aço Forte Distribuidora Ltda', NULL),
    (11, 3, 46373, 'CHE', '-', 320.45, 1, 'José da Conceição', NULL),
    (12, 3, 46373, 'CHE', '-', 1500, 1, 'Aço Forte Distribuidora Ltda', NULL),
    (13, 3, 46300, 'CHE', '999', 10, 1, 'Antigo', NULL),
    (14, 3, 46301, 'CHE', '1000', 20, 1, 'Antigo', NULL),
    (15, 3, 46310, 'CHE', '1001', 75, 1, 'Prefeitura', 4);
INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CGC, CODIGO_CONTA_CONTABIL)
    VALUES (7, 'Aço Forte Distribuidora Ltda', 'Rua do Aço', '100', 'Osasco', 'SP', '11.222.333/0001-81', 2101);
INSERT INTO TORVA_FIN.ESPECIE_TITULO VALUES (1, 'DP', 'Duplicata'), (2, 'NF', 'Nota fiscal'), (3, 'REC', 'Recibo');
INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, NUMERO_TITULO_BANCO,
    DATA_VENCIMENTO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM) VALUES
    (100, 1, 7, '4521', '.', 46372, 1, 'M'), (101, 1, 7, '4522', 'BX-9', 46372, 2, 'M'), (102, 1, 7, '4523', '-', 46373, 1, 'M'),
    (103, 1, 7, '4524', '-', 46373, 3, 'M');
INSERT INTO TORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_MOVIMENTO_BANCARIO,
    VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, VALOR_LIQUIDO) VALUES
    (1, 100, 10, 590, 15, 5, 10, 0, 600), (2, 101, 10, 640, 0, 0, 0, 5.44, 634.56), (3, 102, 12, 1400, 0, 0, 0, 0, 1400),
    (4, 103, 12, 100, 0, 0, 0, 0, 100);
)";

// What the page would cut: a text wider or taller than its box, or a text
// or rule outside the margins.
QStringList Cortados(const TQuickRep& r, int pagina) {
    // Margins are in millimetres and the page items in pixels at 96 per inch, hence 96 / 25.4: a
    // margin of 10 mm becomes about 37.8 pixels.
    const qreal esquerda = r.Page.LeftMargin * 96 / 25.4, direita = esquerda + r.PrintableWidth();
    // The ends are put in order with min and max because a rule may be drawn from right to left.
    // Half a pixel of tolerance keeps rounding from being reported as a cut.
    const auto fora = [&](qreal a, qreal b) { return std::min(a, b) < esquerda - 0.5 || std::max(a, b) > direita + 0.5; };
    QStringList cortados;
    for (const TPageItem& item : r.Pages()[size_t(pagina)].Items) {
        // Items that are neither texts nor lines match no branch and are passed over.
        if (const auto* t = std::get_if<TPageText>(&item)) {
            // Wrapped text carries its line breaks, so each line is measured alone. Measuring the
            // whole text at once would not tell which line is too wide.
            const QStringList linhas = t->Text.split(u'\n');
            for (const QString& linha : linhas)
                if (TextWidth(linha, t->Font) > t->Rect.width() + 0.5 || fora(t->Rect.left(), t->Rect.right())) cortados << linha;
            // The height is that of all lines together: three lines of 15 pixels need 45, and a
            // box of 40 reports the last one, which is the one that would be lost.
            if (linhas.size() * LineHeight(t->Font) > t->Rect.height() + 0.5) cortados << linhas.last();
        } else if (const auto* l = std::get_if<TPageLine>(&item); l && fora(l->Line.x1(), l->Line.x2())) {
            // A rule has no text to show, so its vertical position identifies it in the failure
            // message. Its horizontal ends alone are checked.
            cortados << QStringLiteral("rule at %1").arg(l->Line.y1());
        }
    }
    return cortados;
}

// Shared start of the dialog and report tests: the sample data, the cheque form with its list
// filled, and helpers that open a dialog, act in it and return once it has closed.
class ChequeDialogosTest : public HostDbTest {
protected:
    // The order matters: the rows must exist before b_executaClick lists them, and the bank must
    // be set before its exit handler runs. The handlers are called directly, so no focus change or
    // mouse click is needed to reach the listed state.
    ChequeDialogosTest() {
        // Dates in the data are day numbers: 46372 is 16/12/2026 and 46373 the day after, while
        // 46300 and 46301 are 05/10/2026 and 06/10/2026. The expected texts further down depend on
        // these.
        host->Exec(QString::fromUtf8(Dados));
        form.reset(CreateForm<TF_Impressao_Cheque_Morvent>());
        // The global pointer is set to this test's form before any dialog is opened.
        F_Impressao_Cheque_Morvent = form.get();
        form->QuorvelSpinEdit1->SetValue(237);
        form->QuorvelSpinEdit1Exit(nullptr);
        form->b_executaClick(nullptr);
    }
    // The previewer holds a reference to a record local to the test that installed it, so it is
    // taken out before the next test can preview anything.
    ~ChequeDialogosTest() override { SetReportPreviewer({}); }

    void Executa(const QString& sql) { Query({sql})->ExecSQL(); }
    // The column is pasted into the SELECT as it stands, so an expression works too: "imprime ||
    // documento" returns both values joined in one text.
    QString Work(const QString& coluna, int movimento) {
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE sequencial_movimento_bancario = %3")
                          .arg(coluna, form->WorkCheque())
                          .arg(movimento));
    }
    // Rows are counted from zero in the order of the grid. The Select flag adds to what is already
    // selected, so selecting 0 and then 2 leaves both chosen.
    void Seleciona(std::initializer_list<int> linhas) {
        for (int linha : linhas)
            form->DBGrid1->View()->selectionModel()->select(form->DBGrid1->View()->model()->index(linha, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // What the next preview shows; its first page is saved as the picture
    // named and must cut no text.
    struct Previa {
        QString texto;
        // Stays 0 when no preview was shown, so a test expecting a page count also notices a
        // report that never appeared.
        int paginas = 0;
    };
    // Must be called before the click that prints, and the record passed must outlive that preview
    // because it is filled through a reference. Checks on cut and badly placed text cover the
    // first page; the text and the page count cover the whole report.
    void GuardaPrevia(Previa& previa, const QString& imagem) {
        SetReportPreviewer([&previa, imagem](TQuickRep& r) {
            previa.texto = r.Text();
            previa.paginas = r.PageCount();
            EXPECT_TRUE(r.RenderPage(0).save(TestImagePath(imagem)));
            EXPECT_EQ(Cortados(r, 0), QStringList());
            EXPECT_EQ(TextosMalPostos(r.Pages()[0]), QStringList());
        });
    }
    // The receipts of the selected cheques, previewed from their dialog.
    Previa VisualizaRecibos(const QString& imagem) {
        Previa previa;
        // The previewer and the scripted answer are both in place before the dialog opens, since
        // the preview happens inside the click on B_Visualiza, while this method is still waiting
        // for the modal dialog.
        GuardaPrevia(previa, imagem);
        ui.Script().AnswerText(QStringLiteral("print"));
        WhileModal<TF_Relatorio_Recibo>([&] { form->SpeedButton2->Click(); return 0; }, [&](TF_Relatorio_Recibo& d) {
            EXPECT_EQ(d.Caption(), QStringLiteral("Impressão de Recibos"));
            d.B_Visualiza->Click();
        });
        return previa;
    }

    // The copies, numbered from n when the number dialog is confirmed.
    void Copias(int n, bool ok = true) {
        // An error raised while the copies are written comes out of this call, which the test of
        // refused files relies on. With ok false the number is still typed, so that test shows
        // that cancelling ignores it.
        WhileModal<TF_Impressao_Cheque_Morvent_Numero>([&] { form->SpeedButton1->Click(); return 0; },
                                                       [&](TF_Impressao_Cheque_Morvent_Numero& d) {
                                                           EXPECT_EQ(d.Caption(), QStringLiteral("Informe o número da cópia cheque..."));
                                                           d.QuorvelSpinEdit1->SetValue(n);
                                                           (ok ? d.B_OK : d.B_Cancela)->Click();
                                                       });
    }

    ScriptedUi ui;
    TFormPtr<TF_Impressao_Cheque_Morvent> form;
};

// Opens the payee dialog in two ways, by the button and by a double click on the grid, and leaves
// it once by closing the window and once by OK. It then opens a detail form that was given no
// table.
TEST_F(ChequeDialogosTest, ThePayeeEditKeepsAChangeOnOkOnlyAndADialogWithoutTableCloses) {
    // The dialog edits the current record of the work table, so the cursor has to stand on cheque
    // 11 first.
    form->TB_Work_Cheque.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {11});
    WhileModal<TF_Impressao_Cheque_Modifica_Morvent>([&] { form->b_modifica->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Modifica_Morvent& d) {
                                                         EXPECT_EQ(d.Caption(), QStringLiteral("Modificar Cheque"));
                                                         EXPECT_FALSE(d.DBEdit1->isEnabled());
                                                         EXPECT_TRUE(d.DBEdit2->hasFocus());
                                                         d.DBEdit2->SetText(QStringLiteral("Descartado"));
                                                         d.close();  // the window's button
                                                     });
    // Read from the database and not from the field, so this shows that the dropped text was not
    // stored either.
    EXPECT_EQ(Work("nominal", 11), QStringLiteral("José da Conceição"));
    WhileModal<TF_Impressao_Cheque_Modifica_Morvent>([&] { form->DBGrid1->OnDblClick(form->DBGrid1); return 0; },
                                                     [&](TF_Impressao_Cheque_Modifica_Morvent& d) {
                                                         // as the edit posts what is typed
                                                         form->TB_Work_Cheque.FieldByName("NOMINAL").SetAsString(QStringLiteral("José C. Silva"));
                                                         d.B_OK->Click();
                                                     });
    EXPECT_EQ(Work("nominal", 11), QStringLiteral("José C. Silva"));
    // The form's own dataset must show the new name as well, without listing the cheques again.
    EXPECT_EQ(form->TB_Work_Cheque.FieldByName("NOMINAL").AsString(), QStringLiteral("José C. Silva"));

    TFormPtr<TF_Detail_Grid> semTabela(CreateForm<TF_Detail_Grid>());
    // AlteraRegistro is called on a form without a table: it shows a message and the form is
    // hidden afterwards instead of staying open with nothing to edit.
    WhileShown(*semTabela, [&] { semTabela->AlteraRegistro(nullptr); return 0; }, [] {});
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Procedimento inválido de ativação do formulário."});
    EXPECT_FALSE(semTabela->isVisible());
}

// Esc closes a dialog as its Cancel or Sair does: a change typed is dropped.
TEST_F(ChequeDialogosTest, EscapeClosesTheDialogsAsTheirCancel) {
    form->TB_Work_Cheque.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {11});
    // Visibility is noted inside the callback, while the dialog is at hand, and checked after the
    // modal call has returned.
    bool fechou = false;
    WhileModal<TF_Impressao_Cheque_Modifica_Morvent>([&] { form->b_modifica->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Modifica_Morvent& d) {
                                                         d.DBEdit2->SetText(QStringLiteral("Descartado"));
                                                         // The key goes to the control that has the focus,
                                                         // here the payee edit, so this also shows that the
                                                         // edit does not keep Esc to itself.
                                                         PressOnFocus(Qt::Key_Escape);
                                                         fechou = !d.isVisible();
                                                     });
    EXPECT_TRUE(fechou) << "Modificar Cheque";
    EXPECT_EQ(Work("nominal", 11), QStringLiteral("José da Conceição"));
    // Without a selected cheque the receipt button stops with a message and its dialog does not
    // open, so one row is selected first.
    Seleciona({0});
    fechou = false;
    WhileModal<TF_Relatorio_Recibo>([&] { form->SpeedButton2->Click(); return 0; }, [&](TF_Relatorio_Recibo& d) {
        QTest::keyClick(&d, Qt::Key_Escape);  // nothing of it has the focus
        fechou = !d.isVisible();
    });
    EXPECT_TRUE(fechou) << "Impressão de Recibos";
}

// The dialog stays open through the whole sequence: B_Sair adds the record under the cursor and
// leaves the dialog up, while b_cancela ends it. The unprinted list is used first, then the
// printed one with its period.
TEST_F(ChequeDialogosTest, TheAddDialogListsAgainUnprintedAndPrintedChequesOneAtATime) {
    // Of the three cheques, 11 is removed from the work table and 12 is kept with imprime at 0.
    // Cheque 10 remains listed with its mark, which is why two are offered and not three.
    Executa(QStringLiteral("DELETE FROM %1 WHERE sequencial_movimento_bancario = 11").arg(form->WorkCheque()));
    Executa(QStringLiteral("UPDATE %1 SET imprime = 0 WHERE sequencial_movimento_bancario = 12").arg(form->WorkCheque()));
    WhileModal<TF_Impressao_Cheque_Adiciona_Morvent>([&] { form->b_adiciona->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Adiciona_Morvent& d) {
        EXPECT_FALSE(d.QuorvelDateTimeEdit1->isEnabled());
        d.B_Sair->Click();  // no list shown yet: nothing to add
        d.b_executa->Click();
        EXPECT_EQ(d.Q_Nao_Impresso.RecordCount(), 2);  // 11 deleted and 12 printed here, not 10
        d.Q_Nao_Impresso.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {11});
        d.B_Sair->Click();
        d.Q_Nao_Impresso.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {12});
        d.B_Sair->Click();
        EXPECT_TRUE(d.Q_Nao_Impresso.IsEmpty());  // what was added is no longer offered

        // Value "1" switches to the printed cheques, and the click handler is then called directly
        // so the dialog follows the change. From here the list needs a period.
        d.QuorvelRadioGroup1->SetValue("1");
        d.QuorvelRadioGroup1Click(nullptr);
        // Run with both dates blank: this gives the first of the three messages compared after the
        // dialog closes.
        d.b_executa->Click();
        // The start, 46301, is later than the end, 46300, which gives the second message.
        d.QuorvelDateTimeEdit1->SetDate(46301);
        d.QuorvelDateTimeEdit2->SetDate(46300);
        d.b_executa->Click();
        // Start and end are both 46301 and the end day counts, so cheque 14, number 1000, is found
        // alone.
        d.QuorvelDateTimeEdit2->SetDate(46301);
        d.b_executa->Click();  // one day is a period
        EXPECT_EQ(d.Q_Impresso.RecordCount(), 1);
        d.B_Sair->Click();
        EXPECT_TRUE(d.Q_Impresso.IsEmpty());

        // The period now covers 46300 and 46301, which hold cheques 13 and 14. Cheque 14 was just
        // added and is no longer offered, so one remains.
        d.QuorvelDateTimeEdit1->SetDate(46300);
        d.b_executa->Click();
        EXPECT_EQ(d.Q_Impresso.RecordCount(), 1);
        // Puts cheque 13 in the work table behind the dialog's back, after its list was read. The
        // list still offers it, so adding it must be refused by a check made at that moment, which
        // gives the third message.
        Executa(QStringLiteral("INSERT INTO %1 (documento, valor, imprime, sequencial_movimento_bancario, sequencial_conta_corrente)"
                               " VALUES ('999', 10, 1, 13, 3)").arg(form->WorkCheque()));
        d.Q_Impresso.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {13});
        d.B_Sair->Click();  // listed meanwhile
        d.b_cancela->Click();
    });
    EXPECT_EQ(ui.Script().Messages(), (QStringList{"Período inicial e/ou final não pode ficar em branco !",
                                                   "Período inicial não pode ser maior que o final !", "Este registro já existe !"}));
    // "1-" is imprime 1 followed by the document "-". Cheque 11 came back as a new row, and cheque
    // 12 had its mark set from 0 to 1 again.
    EXPECT_EQ(Work("imprime || documento", 11), QStringLiteral("1-"));
    EXPECT_EQ(Work("imprime || documento", 12), QStringLiteral("1-"));
    // Reads as 1, then 1000, then Antigo: a printed cheque is added with its mark, its number and
    // its payee.
    EXPECT_EQ(Work("imprime || documento || nominal", 14), QStringLiteral("11000Antigo"));
    // Five rows: 10, 11, 12 and 14, and 13 as the test itself inserted it. A second row for 12 or
    // 13 would make it six.
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 5);
    EXPECT_TRUE(form->B_Print->isEnabled());
}

// The clerk types the period with keys, as a masked edit takes them.
TEST_F(ChequeDialogosTest, TheAddDialogsPeriodIsTypedWithKeys) {
    WhileModal<TF_Impressao_Cheque_Adiciona_Morvent>([&] { form->b_adiciona->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Adiciona_Morvent& d) {
        d.QuorvelRadioGroup1->SetValue("1");
        d.QuorvelRadioGroup1Click(nullptr);
        // A blank date shows its mask, so the typed digits have fixed places to fall into.
        EXPECT_EQ(d.QuorvelDateTimeEdit1->displayText(), "__/__/____");
        d.QuorvelDateTimeEdit1->setFocus();
        // The first date is typed as digits alone and the second with its slashes; both must give
        // a full date.
        QTest::keyClicks(d.QuorvelDateTimeEdit1, "05102026");
        QTest::keyClick(d.QuorvelDateTimeEdit1, Qt::Key_Tab);
        // An assertion that fails here leaves the callback and not the whole test, since it
        // returns from the lambda.
        ASSERT_TRUE(d.QuorvelDateTimeEdit2->hasFocus());
        QTest::keyClicks(d.QuorvelDateTimeEdit2, "06/10/2026");
        QTest::keyClick(d.QuorvelDateTimeEdit2, Qt::Key_Tab);
        d.b_executa->Click();
        EXPECT_EQ(d.QuorvelDateTimeEdit1->displayText(), "05/10/2026");
        // 05/10/2026 and 06/10/2026 are day numbers 46300 and 46301. Cheque 15, at 46310, falls
        // outside.
        EXPECT_EQ(d.Q_Impresso.RecordCount(), 2);  // cheques 999 and 1000 of those two days
        d.b_cancela->Click();
    });
    EXPECT_EQ(ui.Script().Messages(), QStringList());
}

// The cheque form and its dialogs as the clerk sees them: every caption
// whole, every payee whole in the room the grid has; their pictures to look at.
TEST_F(ChequeDialogosTest, TheFormsShowEveryCaptionAndPayeeWhole) {
    form->show();
    // Posted layout and resize events are delivered now; measuring earlier would read sizes from
    // before the form was laid out.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(CutCaptions(*form), QStringList());
    QTableView* grade = form->DBGrid1->View();
    const int nominal = grade->columnWidth(1);
    // The three columns must fill the visible width exactly: less leaves a gap, more brings a
    // horizontal scroll.
    EXPECT_EQ(grade->columnWidth(0) + nominal + grade->columnWidth(2), grade->viewport()->width());
    for (int linha = 0; linha < grade->model()->rowCount(); ++linha) {
        const QString texto = grade->model()->index(linha, 1).data().toString();
        // The 8 pixels stand for the room a cell keeps around its text, so a name that just equals
        // the column width is taken as cut.
        EXPECT_LE(grade->fontMetrics().horizontalAdvance(texto) + 8, nominal) << texto.toStdString();
    }
    Seleciona({0, 2});
    EXPECT_TRUE(form->grab().save(TestImagePath("F_Impressao_Cheque_Morvent.png")));

    WhileModal<TF_Impressao_Cheque_Adiciona_Morvent>([&] { form->b_adiciona->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Adiciona_Morvent& d) {
        d.QuorvelRadioGroup1->SetValue("1");
        d.QuorvelRadioGroup1Click(nullptr);
        // October 2026 holds the data's numbered cheques, dated the 5th, 6th and 15th, so the
        // picture shows a filled list.
        d.QuorvelDateTimeEdit1->SetDate(EncodeDate(2026, 10, 1));
        d.QuorvelDateTimeEdit2->SetDate(EncodeDate(2026, 10, 31));
        d.b_executa->Click();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(CutCaptions(d), QStringList());
        EXPECT_TRUE(d.grab().save(TestImagePath("F_Impressao_Cheque_Adiciona_Morvent.png")));
    });
    WhileModal<TF_Impressao_Cheque_Modifica_Morvent>([&] { form->b_modifica->Click(); return 0; },
                                                     [&](TF_Impressao_Cheque_Modifica_Morvent& d) {
        EXPECT_EQ(CutCaptions(d), QStringList());
        EXPECT_TRUE(d.grab().save(TestImagePath("F_Impressao_Cheque_Modifica_Morvent.png")));
    });
    TFormPtr<TF_Impressao_Cheque_Morvent_Numero> numero(CreateForm<TF_Impressao_Cheque_Morvent_Numero>());
    EXPECT_EQ(CutCaptions(*numero), QStringList());
    TFormPtr<TF_Relatorio_Recibo> recibos(CreateForm<TF_Relatorio_Recibo>());
    EXPECT_EQ(CutCaptions(*recibos), QStringList());
    EXPECT_EQ(ui.Script().Messages(), QStringList());
}

// Every window of the library but the credit forms (whose test has a table
// of its own), each opened as the clerk opens it, on the 1024x768 screen:
// none larger than the screen, none growing as its pages are shown, none
// cutting a caption; their pictures to look at.
TEST_F(ChequeDialogosTest, EveryOtherFormAndDialogFitsTheScreenAndKeepsItsSizeOnEachPage) {
    using Olha = std::function<void(QWidget&)>;
    using Abre = std::function<void(const Olha&)>;
    // A type_identity argument carries the form's type, because a template lambda called in the
    // usual way can take its type from an argument but not from angle brackets. The form lives for
    // as long as it is looked at.
    const auto criado = []<typename F>(std::type_identity<F>) -> Abre {
        return [](const Olha& olha) {
            TFormPtr<F> f(CreateForm<F>());
            olha(*f);
        };
    };
    // The opening action is copied into the returned function, which is called later from the
    // table, after this call has ended.
    const auto modal = []<typename D>(std::type_identity<D>, std::function<void()> abre) -> Abre {
        return [abre](const Olha& olha) {
            WhileModal<D>([&] { abre(); return 0; }, [&](D& d) { olha(d); });
        };
    };
    TQuickRep relatorio;
    // The report gets one band so that the preview has a page to show.
    relatorio.AddBand(TQRBandType::rbTitle, "TitleBand1")->Height = 40;
    TF_Preview previa;
    const std::pair<const char*, Abre> janelas[] = {
        {"Impressão de Cheques", [&](const Olha& olha) { olha(*form); }},
        {"Adiciona Cheque", modal(std::type_identity<TF_Impressao_Cheque_Adiciona_Morvent>(), [&] { form->b_adiciona->Click(); })},
        {"Modificar Cheque", modal(std::type_identity<TF_Impressao_Cheque_Modifica_Morvent>(), [&] { form->b_modifica->Click(); })},
        {"Número da cópia", modal(std::type_identity<TF_Impressao_Cheque_Morvent_Numero>(), [&] { form->SpeedButton1->Click(); })},
        {"Impressão de Recibos", modal(std::type_identity<TF_Relatorio_Recibo>(), [&] {
             Seleciona({0});
             form->SpeedButton2->Click();
         })},
        {"Filtro", criado(std::type_identity<TF_FiltroGlobal>())},
        {"Pesquisa", criado(std::type_identity<TF_PesquisaGlobal>())},
        {"Pesquisa por campo", criado(std::type_identity<TF_PesquisaGlobal2>())},
        {"Pesquisa por campo 5", criado(std::type_identity<TF_PesquisaGlobal5>())},
        {"Pesquisa de seleção múltipla", criado(std::type_identity<TF_PesquisaGlobal5Report>())},
        {"Erro", criado(std::type_identity<TF_Erro>())},
        {"Inconsistências Contábeis", criado(std::type_identity<TF_ProcessarContabilizacaoInconsistencia>())},
        {"Prévia", [&](const Olha& olha) {
             // Execute holds control until the preview is closed, so the look is queued first and
             // runs from the event loop inside it. Without the Close at its end, Execute would not
             // return.
             QTimer::singleShot(0, &previa, [&] {
                 olha(previa);
                 previa.Close();
             });
             previa.Execute(relatorio);
         }},
        {"Impressora", [](const Olha& olha) { olha(*PrintSetupDialog(QStringLiteral("/dev/usb/lp0"), nullptr)); }},
    };
    // Problems are gathered over all the windows and compared once at the end, so one run names
    // each window that fails and not just the first.
    QStringList problemas;
    for (const auto& [nome, abre] : janelas) {
        // Guards against an entry whose window never came up: without it such an entry would add
        // no problem and pass.
        bool aberta = false;
        abre([&](QWidget& janela) {
            aberta = true;
            problemas << ForaDaTela(janela) << CutCaptions(janela);
            EXPECT_TRUE(janela.grab().save(TestImagePath(QStringLiteral("NaTela-%1.png").arg(QString::fromUtf8(nome)))));
        });
        EXPECT_TRUE(aberta) << nome;
    }
    EXPECT_EQ(problemas, QStringList()) << problemas.join(u'\n').toStdString();
    EXPECT_EQ(ui.Script().Messages(), QStringList());
}

// Number 100 for the three listed cheques, of which one pays nothing and is
// no commitment's: copies 100/1 and 101/1, written and sent to the printer.
TEST_F(ChequeDialogosTest, TheCopyFileNumbersTheCopiesWritesThePrintFolderAndGoesToThePrinter) {
    QTemporaryDir pasta;
    const QString impressora = QDir(pasta.path()).filePath("lp0");
    qputenv("TARVELO_PRINT_FOLDER", pasta.path().toUtf8());
    qputenv("TARVELO_PRINTER", impressora.toUtf8());
    const QString copia = QDir(pasta.path()).filePath("Cheque.txt");
    // Cancelling the number dialog must leave no file, checked before anything else has written to
    // the folder.
    Copias(7, false);
    EXPECT_FALSE(QFile::exists(copia));

    // Cheque 12 loses its titles and is tied to commitment 4, so it is printed by the commitment's
    // line. Cheque 10 keeps its two titles, and cheque 11 has neither titles nor commitment and
    // gets no copy.
    Executa("UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET CODIGO_EMPENHO = 4 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 12");
    Executa("DELETE FROM TORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 12");
    // An existing file has to be replaced and not added to: the old line would shift the line
    // positions checked below.
    QFile antiga(copia);  // the copies of an earlier run
    ASSERT_TRUE(antiga.open(QIODevice::WriteOnly) && antiga.write("antiga\r\n") > 0);
    antiga.close();
    Copias(100);
    TTextFile f;
    f.Reset(copia);
    QStringList linhas;
    while (!f.Eof()) linhas << f.ReadLn();
    // Each copy takes 34 lines, so two make 68 and the second begins at index 34. It is an
    // assertion because the lines are read by position right after.
    ASSERT_EQ(linhas.size(), 68) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("Copia: 100/1")));
    EXPECT_TRUE(linhas[34].endsWith(QStringLiteral("Copia: 101/1")));
    EXPECT_EQ(linhas[1], QStringLiteral("            Bradesco"));
    EXPECT_EQ(linhas[2], QStringLiteral("            3456                                            16/12/2026"));
    // A commitment has no title, so dashes stand in the title columns, followed by the description
    // padded to 38 characters and the cheque's amount.
    const QString empenho = QStringLiteral("       -  -         ") + QStringLiteral("ADMINISTRATIVO").leftJustified(38) +
                            QStringLiteral("     1.500,00");
    EXPECT_TRUE(linhas.contains(empenho));
    EXPECT_TRUE(linhas.contains(QStringLiteral("      DP 4521       ") + QStringLiteral("Aço Forte Distribuidora Ltda").leftJustified(40) +
                                QStringLiteral("       600,00")));
    QFile enviado(impressora), escrito(copia);
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly) && escrito.open(QIODevice::ReadOnly));
    // In the file "ç" is the single byte 0xE7. The printer receives "c" in its place and ESC @
    // after the last line; everything else must match byte for byte.
    EXPECT_EQ(enviado.readAll(), escrito.readAll().replace('\xe7', 'c') + "\x1b@");  // "Aço" in plain letters, then the reset
    // Hidden entries are listed too, so a temporary file left beside the copies would be noticed.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Cheque.txt", "lp0"}));
    // Environment variables belong to the whole process and would otherwise send a later test's
    // copies to a folder that is gone.
    qunsetenv("TARVELO_PRINT_FOLDER");
    qunsetenv("TARVELO_PRINTER");
}

// A link, a FIFO or a device at "Cheque.txt" is refused before a line is
// written and stays as it is, and so does what the link points at; a disk
// that fills keeps nothing of the copies. The printer gets nothing.
TEST_F(ChequeDialogosTest, TheCopyFileIsRefusedAtALinkAFifoOrADeviceAndLeavesNothingOnAFullDisk) {
    // Holds what must stay untouched, outside the print folder: the file the link points at and
    // the path used as the printer.
    QTemporaryDir fora;
    const QString impressora = QDir(fora.path()).filePath("lp0"), alheio = QDir(fora.path()).filePath("alheio");
    QFile a(alheio);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && a.write("alheio") > 0);
    a.close();
    qputenv("TARVELO_PRINTER", impressora.toUtf8());
    // Returns the message of the error raised for the given print folder. If the copies are
    // written after all, it records a failure and returns an empty text, so the check on the
    // message fails as well.
    auto falha = [&](const QString& pasta) {
        qputenv("TARVELO_PRINT_FOLDER", pasta.toUtf8());
        try {
            Copias(1);
            ADD_FAILURE() << "the copies were written";
        } catch (const EInOutError& e) {
            return e.Message();
        }
        return QString();
    };
    for (const TEntradaPlantada e : {TEntradaPlantada::Link, TEntradaPlantada::Fifo, TEntradaPlantada::Dispositivo}) {
        SCOPED_TRACE(Nome(e));
        QTemporaryDir pasta;
        // An entry that cannot be planted is skipped and the remaining ones are still tried.
        if (!Planta(e, QDir(pasta.path()).filePath("Cheque.txt"), alheio)) continue;  // a device needs root
        EXPECT_TRUE(falha(pasta.path()).contains(QStringLiteral("remova-o")));
        // QDir::System is needed here, since Qt leaves FIFOs and device files out of a listing
        // without it. The planted entry must be the sole one left.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Cheque.txt"});
    }
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // Read again after the loop: had the link been followed, the copies would have replaced this
    // text.
    EXPECT_EQ(a.readAll(), "alheio");
    TDiscoPequeno disco;
    disco.Enche();
    if (disco.Montado()) {
        // The message must contain the system's own text for a full disk, and the listing must be
        // empty, so a partly written file has been removed.
        EXPECT_TRUE(falha(disco.Pasta().path()).contains(SystemErrorText(ENOSPC)));
        EXPECT_EQ(disco.Entradas(), QStringList());
    }
    EXPECT_FALSE(QFile::exists(impressora));
    qunsetenv("TARVELO_PRINT_FOLDER");
    qunsetenv("TARVELO_PRINTER");
    // The skip comes last because it returns from the test: the checks on planted entries have run
    // and the variables are cleared by then.
    if (!disco.Montado()) GTEST_SKIP() << "no small disk to fill: mounting a tmpfs needs root";
}

// The cheques of supplier 7 fall on two dates with the cheque that pays
// nothing between them: two groups of the supplier, each with its subtotal.
TEST_F(ChequeDialogosTest, TheIssuedChequeListGroupsBySupplierInDateOrder) {
    Previa previa;
    GuardaPrevia(previa, QStringLiteral("rel-cheque-emitido-page1.png"));
    form->b_relacao->Click();
    EXPECT_EQ(previa.paginas, 1);
    // The cheques are handed over as 10, 12, 11, yet the list below prints 10, 11, 12, so the
    // order on paper does not come from this clause.
    EXPECT_EQ(form->clausula_in_movimento, QStringLiteral("10,12,11"));
    // Subtotals are 600,00 + 634,56 = 1.234,56, then 320,45, then 1.400,00 + 100,00 = 1.500,00,
    // and the total is 3.055,01. The 'REC' title 4524 is listed here, unlike on the receipts, and
    // cheque 11 has 0 for its account and no title columns.
    const QStringList esperado = {"Banco: Bradesco",
                                  "Cta. Contabil\tNo. Título\tNo. Tit. Banco\tData\tCheque\tFavorecido\tValor",
                                  "Fornecedor\tAço Forte Distribuidora Ltda",
                                  "2101\t4521\t.\t16/12/2026\t-\tAço Forte Distribuidora Ltda\t600,00",
                                  "2101\t4522\tBX-9\t16/12/2026\t-\tAço Forte Distribuidora Ltda\t634,56",
                                  "1.234,56",
                                  "Fornecedor\tJosé da Conceição",
                                  "0\t17/12/2026\t-\tJosé da Conceição\t320,45",
                                  "320,45",
                                  "Fornecedor\tAço Forte Distribuidora Ltda",
                                  "2101\t4523\t-\t17/12/2026\t-\tAço Forte Distribuidora Ltda\t1.400,00",
                                  "2101\t4524\t-\t17/12/2026\t-\tAço Forte Distribuidora Ltda\t100,00",
                                  "1.500,00",
                                  "3.055,01"};
    QStringList linhas = previa.texto.split(u'\n');
    // Keeps just the lines that appear in the expected list, so the comparison checks their
    // presence, order and repeats, and leaves page headings and similar lines aside.
    linhas.removeIf([&](const QString& l) { return !esperado.contains(l); });
    EXPECT_EQ(linhas, esperado) << previa.texto.toStdString();
}

// A payee longer than its column wraps in it, in the group's heading and
// on the cheque's line alike; its line grows and nothing is cut.
TEST_F(ChequeDialogosTest, TheIssuedChequeListPrintsALongPayeeWhole) {
    const QString nominal = QStringLiteral("José da Conceição Materiais de Construção e Ferragens Limitada - Filial Osasco");
    // Changed after the form has listed its cheques: the report must therefore take the payee from
    // the bank movement and not from the work table.
    Executa("UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET NOMINAL = '" + nominal + "' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 11");
    Previa previa;
    GuardaPrevia(previa, QStringLiteral("rel-cheque-emitido-favorecido-longo.png"));
    form->b_relacao->Click();
    EXPECT_EQ(previa.texto.count("Fornecedor\t" + nominal + u'\n'), 1) << previa.texto.toStdString();  // the group's heading, one line
    // The wrapped name carries line breaks, which are turned into spaces so that it can be
    // searched for as one text. The tab and amount after it tie the match to the cheque's own
    // line.
    EXPECT_TRUE(QString(previa.texto).replace(u'\n', u' ').contains(nominal + QStringLiteral("\t320,45")))
        << previa.texto.toStdString();
}

// A receipt states one amount: its figures, its words and the titles it
// lists are those of the titles it acknowledges.
TEST_F(ChequeDialogosTest, ReceiptsOfTheSelectedChequesSumTheirTitlesAndLeaveOutReceiptSpecies) {
    // With nothing selected the handler shows its message and throws EAbort, so no dialog opens.
    EXPECT_THROW(form->SpeedButton2->OnClick(form->SpeedButton2), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !"});

    Seleciona({0, 1, 2});
    const Previa previa = VisualizaRecibos(QStringLiteral("recibo-cheque-page1.png"));
    EXPECT_EQ(previa.paginas, 2);
    // Each receipt begins with this title, so splitting on it gives one piece per receipt, and the
    // empty piece before the first is dropped. Three receipts on two pages means that two share a
    // page.
    const QStringList recibos = previa.texto.split(QStringLiteral("R E C I B O"), Qt::SkipEmptyParts);
    ASSERT_EQ(recibos.size(), 3) << previa.texto.toStdString();
    // Cheque 10: the sums of its two titles, their net in words.
    for (const char* parte : {"1.230,00", "15,00", "5,00", "10,00", "5,44", "1.234,56", "Recebemos de MORVENT",
                              "UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS", "DP-4521, NF-4522",
                              "SÃO PAULO, 16 de DEZEMBRO de 2026", "Rua do Aço 100", "CNPJ/CPF\t11.222.333/0001-81",
                              "237 - Bradesco"})
        EXPECT_TRUE(recibos[0].contains(QString::fromUtf8(parte))) << parte;
    // Cheque 11 pays nothing: its amount as gross, net and liquid, its payee as the name.
    const int jose = recibos[1].contains(QStringLiteral("José da Conceição")) ? 1 : 2;
    EXPECT_TRUE(recibos[jose].contains(QStringLiteral("José da Conceição")));
    EXPECT_EQ(recibos[jose].count(QStringLiteral("320,45")), 2);
    EXPECT_TRUE(recibos[jose].contains(QStringLiteral("TREZENTOS E VINTE REAIS E QUARENTA E CINCO CENTAVOS")));
    // Cheque 12 of 1.500,00: the 'REC' title of 100,00 is left out of the
    // figures, of the words and of the titles alike.
    const QString& doze = recibos[3 - jose];
    EXPECT_EQ(doze.count(QStringLiteral("1.400,00")), 2);
    // "1.400,00" does not contain "100,00", so this catches the figure of the title left out and
    // nothing else.
    EXPECT_FALSE(doze.contains(QStringLiteral("100,00")));
    EXPECT_TRUE(doze.contains(QStringLiteral("UM MIL E QUATROCENTOS REAIS"))) << doze.toStdString();
    // The word would come from the cheque's full amount, 1.500,00.
    EXPECT_FALSE(doze.contains(QStringLiteral("QUINHENTOS")));
    EXPECT_TRUE(doze.contains(QStringLiteral("DP-4523")));
    EXPECT_FALSE(doze.contains(QStringLiteral("4524")));
}

// A cheque that paid titles of two payees gives each its own receipt, with
// its titles and their net, never the cheque's whole amount.
TEST_F(ChequeDialogosTest, EachPayeeOfAChequeGetsAReceiptOfItsOwnTitles) {
    Executa("INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (8, 'Tintas Sol Ltda')");
    Executa("INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
            " SEQUENCIAL_ESPECIE_TITULO, ORIGEM) VALUES (104, 1, 8, '77', 2, 'M')");
    // Payment 2 now settles title 104 of supplier 8, so cheque 10 pays 600,00 to supplier 7 and
    // 634,56 to supplier 8 while its own amount stays 1.234,56.
    Executa("UPDATE TORVA_FIN.PAGAMENTO_TITULO SET SEQUENCIAL_TITULO_PAGAR = 104 WHERE SEQUENCIAL_PAGAMENTO_TITULO = 2");
    ASSERT_TRUE(form->TB_Work_Cheque.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {10}));
    // RecNo counts from 1 and the grid's rows from 0.
    Seleciona({form->TB_Work_Cheque.RecNo() - 1});
    const Previa previa = VisualizaRecibos(QStringLiteral("recibo-cheque-dois-favorecidos.png"));
    QStringList recibos = previa.texto.split(QStringLiteral("R E C I B O"), Qt::SkipEmptyParts);
    ASSERT_EQ(recibos.size(), 2) << previa.texto.toStdString();
    // The order of the two receipts is not part of the test, so the one for supplier 8 is moved to
    // the front.
    if (!recibos[0].contains(QStringLiteral("Tintas"))) std::swap(recibos[0], recibos[1]);
    EXPECT_TRUE(recibos[0].contains(QStringLiteral("NF-77")));
    EXPECT_FALSE(recibos[0].contains(QStringLiteral("DP-4521")));
    EXPECT_TRUE(recibos[0].contains(QStringLiteral("SEISCENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")));
    EXPECT_TRUE(recibos[1].contains(QStringLiteral("DP-4521")));
    EXPECT_FALSE(recibos[1].contains(QStringLiteral("NF-77")));
    EXPECT_TRUE(recibos[1].contains(QStringLiteral("SEISCENTOS REAIS")));
    // These words would appear if either receipt stated the whole cheque, 1.234,56.
    EXPECT_FALSE(previa.texto.contains(QStringLiteral("DUZENTOS E TRINTA")));
}

// The host words a cheque's titles its own way: a receipt of every title
// the cheque paid says what the host says; one that leaves a 'REC' title
// out lists its own titles. Figures and words agree on each.
TEST_F(ChequeDialogosTest, AReceiptOfAllItsChequesTitlesTakesTheHostsWords) {
    // Registers the function on the host's connection, with "$" between schema and name and one
    // argument, the cheque's movement number. It must exist before the receipts are previewed.
    ASSERT_EQ(sqlite3_create_function(
                  host->Handle(), "TORVA_FIN$F_TITULOS_PAGOS_CHEQUE", 1, SQLITE_UTF8, nullptr,
                  [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                      const std::string t = "Pgto. NF 4522 e DP 4521, cheque " + std::to_string(sqlite3_value_int(argv[0]));
                      // SQLITE_TRANSIENT makes SQLite take its own copy of the text, which is
                      // needed because the string is destroyed when the function returns.
                      sqlite3_result_text(ctx, t.c_str(), -1, SQLITE_TRANSIENT);
                  },
                  nullptr, nullptr),
              SQLITE_OK);
    Seleciona({0, 1, 2});
    const QStringList recibos = VisualizaRecibos(QStringLiteral("recibo-cheque-texto-do-host.png"))
                                    .texto.split(QStringLiteral("R E C I B O"), Qt::SkipEmptyParts);
    ASSERT_EQ(recibos.size(), 3);
    const struct {
        const char* liquido;
        const char* palavras;
        const char* referente;
    } casos[] = {
        {"1.234,56", "UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS", "Pgto. NF 4522 e DP 4521, cheque 10"},
        {"320,45", "TREZENTOS E VINTE REAIS E QUARENTA E CINCO CENTAVOS", "Pgto. NF 4522 e DP 4521, cheque 11"},
        {"1.400,00", "UM MIL E QUATROCENTOS REAIS", "Referente a:\tDP-4523"},
    };
    for (const auto& c : casos) {
        // Receipts are found by their amount, not by position, so the cases do not depend on the
        // order in which they are printed.
        const auto recibo = std::find_if(recibos.begin(), recibos.end(), [&](const QString& r) { return r.contains(c.liquido); });
        ASSERT_NE(recibo, recibos.end()) << c.liquido;
        for (const char* parte : {c.palavras, c.referente}) EXPECT_TRUE(recibo->contains(QString::fromUtf8(parte))) << parte;
    }
    // Cheques 10 and 11 take the host's words. Cheque 12 leaves its 'REC' title out, and the
    // host's sentence would name titles its receipt does not cover.
    EXPECT_EQ(QStringList(recibos).filter(QStringLiteral("Pgto.")).size(), 2);
}

// Every group of the amount at its longest words: some 190 characters.
TEST_F(ChequeDialogosTest, AReceiptKeepsTheLongestAmountInWordsInsideItsBox) {
    // The value is changed after the cheques were listed, so the receipt must read it from the
    // bank movement. Its fourteen digits fit in a double, so the 54 cents survive.
    Executa("UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET VALOR = 454454454454.54 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 11");
    const QString palavras = TExtenso().GetExtenso(454454454454.54).toUpper();
    // Confirms that the sample is as long as the test needs; a shorter wording would fit the box
    // without proving anything.
    EXPECT_GE(palavras.size(), 190);
    ASSERT_TRUE(form->TB_Work_Cheque.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {11}));
    Seleciona({form->TB_Work_Cheque.RecNo() - 1});
    Previa previa = VisualizaRecibos(QStringLiteral("recibo-cheque-extenso-mais-longo.png"));
    ASSERT_EQ(previa.paginas, 1);
    // The words wrap over several lines, so breaks become spaces before the search. That nothing
    // leaves the box was already checked while the preview was shown.
    EXPECT_TRUE(previa.texto.replace(u'\n', u' ').contains(palavras)) << previa.texto.toStdString();
}

TEST(LinhaDataRecibo, AMonthOutsideTheYearHasNoName) {
    // The city is put in capitals, accents included, and the day is padded to two digits: 5 gives
    // 05.
    EXPECT_EQ(LinhaDataRecibo(QStringLiteral("São Paulo"), 5, 3, 2026), QStringLiteral("SÃO PAULO, 05 de MARÇO de 2026"));
    // Month 13 gives an empty name and no error, which leaves two spaces between the two words
    // "de".
    EXPECT_EQ(LinhaDataRecibo(QStringLiteral("Osasco"), 5, 13, 2026), QStringLiteral("OSASCO, 05 de  de 2026"));
}

}  // namespace
