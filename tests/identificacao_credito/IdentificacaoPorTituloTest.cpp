// The identification by title or cheque on the demo's credits of the
// Bradesco account (98765), opened from the credit list on credit 4 (its
// movement of 16/12/2026 is the base date), the server's clock on
// 16/12/2026. Pending: credit 1 (2.320,40) and credit 4 (150,00 once its
// cheque is taken off); credit 2 is identified, credit 3 reversed.

#include "CreditoFormTest.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Cheque_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo_Detalhe.h"
#include "support/TestImages.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

class IdentificacaoPorTituloTest : public CreditoFormTest {
protected:
    explicit IdentificacaoPorTituloTest(const QString& pastaDoBanco = {}) : CreditoFormTest(pastaDoBanco) {
        Abre(true, false, false);
        Q().Locate("ID_CREDITO_INDEFINIDO", {4});
    }

    // Opens the form from the list and runs the steps on it.
    template <typename Steps>
    void PorTitulo(Steps steps) {
        WhileModal<TF_Identificacao_Credito_Por_Titulo>([&] { form->btnPorTitulo->Click(); return 0; },
                                                        [&](TF_Identificacao_Credito_Por_Titulo& f) { steps(f); });
    }

    static QString Chaves(TDataSet& d, const char* outro = nullptr) {
        QStringList linhas;
        for (int r = 1; r <= d.RecordCount(); ++r)
            linhas << d.PeekRow(r, [&] {
                QString l = d.FieldByName("ID_CREDITO_INDEFINIDO").AsString();
                if (outro) l += '|' + d.FieldByName(outro).DisplayText();
                return l;
            });
        return linhas.join(';');
    }

    static void Escolhe(TDBGrid& grade, std::initializer_list<int> linhas) {
        QItemSelectionModel& s = *grade.View()->selectionModel();
        s.clearSelection();
        for (int l : linhas) s.select(grade.View()->model()->index(l - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Types an amount into the attached credit's "Valor" cell, as the grid does.
    static bool Digita(TF_Identificacao_Credito_Por_Titulo& f, int linha, const QString& valor) {
        QAbstractItemModel& m = *f.DBGrid2->View()->model();
        return m.setData(m.index(linha - 1, f.DBGrid2->ColumnCount() - 1), valor, Qt::EditRole);
    }

    static void Localiza(TF_Identificacao_Credito_Por_Titulo& f, int criterio, const QString& texto) {
        f.ComboBox1->SetItemIndex(criterio);
        f.edPesquisa->SetText(texto);
        f.b_baixar->Click();
    }

};

// Attached credits leave the pending list; their amounts may be lowered,
// never raised; removing brings them back. A reversed credit is never offered.
TEST_F(IdentificacaoPorTituloTest, CreditsAreAttachedLoweredAndRemoved) {
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        EXPECT_EQ(f.Data_Base, EncodeDate(2026, 12, 16));
        EXPECT_EQ(f.Label21->Caption(), "Conta Pagamentos");
        EXPECT_EQ(Chaves(f.qryCreditoIndefinido, "VALOR"), "1|2.320,40;4|150,00");
        EXPECT_FALSE(f.SpeedButton3->isEnabled());

        Escolhe(*f.DBGrid1, {1, 2});
        f.btnAdiciona->Click();
        EXPECT_EQ(Chaves(f.qryCredito, "VALOR_ABERTO"), "4|150,00;1|2.320,40");
        EXPECT_EQ(Chaves(f.qryCreditoIndefinido), "");
        EXPECT_EQ(f.lblTotalCreditos->Caption(), "2.470,40");
        EXPECT_TRUE(f.SpeedButton3->isEnabled());
        EXPECT_EQ(NoBanco("SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"), "1;4");

        const std::tuple<const char*, bool, const char*> valores[] = {
            {"2320,41", false, "2.470,41"}, {"-1", false, "2.470,41"}, {"1000,5", true, "1.150,50"}, {"0", true, "150,00"},
            {"2320,40", true, "2.470,40"}};
        for (const auto& [valor, aceito, total] : valores) {
            EXPECT_EQ(Digita(f, 2, valor), aceito) << valor;
            EXPECT_EQ(f.qryCredito.State(), aceito ? TDataSetState::dsBrowse : TDataSetState::dsEdit) << valor;
            if (aceito) EXPECT_EQ(f.lblTotalCreditos->Caption(), total) << valor;
        }
        EXPECT_EQ(ui.Script().Messages(),
                  (QStringList{QString::fromUtf8("O valor digitado é maior que o valor em aberto do crédito, favor corrigir."),
                               QString::fromUtf8("O valor digitado não pode ser negativo, favor corrigir.")}));

        // With nothing selected the current row goes.
        f.DBGrid2->View()->clearSelection();
        f.qryCredito.First();
        f.btnRemove->Click();
        EXPECT_EQ(Chaves(f.qryCredito), "1");
        // The pending list was empty: it comes back unfiltered, credit 1 in both until the next attachment.
        EXPECT_EQ(Chaves(f.qryCreditoIndefinido), "1;4");
        Escolhe(*f.DBGrid1, {2});
        f.btnAdiciona->Click();
        EXPECT_EQ(Chaves(f.qryCredito), "4;1");
        EXPECT_EQ(Chaves(f.qryCreditoIndefinido), "");
    });
}

// Receipts of title 1001 (1.500,00, due 14/12; on 16/12 its penalty is
// 30,00 and its interest 0,99) paid by credit 4 and part of credit 1: the
// surcharges spread over both, every row in one transaction.
TEST_F(IdentificacaoPorTituloTest, ATitleIsSettledWithTwoCreditsInOneTransaction) {
    const QString recebimentos = "SELECT R.SEQUENCIAL_MOVIMENTO_BANCARIO, R.VALOR_BRUTO, R.VALOR_LIQUIDO, R.ACRESCIMO1, "
                                 "R.ACRESCIMO2, R.DESCONTO1, R.DATA, C.ID_CREDITO_INDEFINIDO FROM TORVA_FIN.RECEBIMENTO_TITULO R "
                                 "JOIN TORVA_FIN.CREDITO_IDENTIFICADO C ON C.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO "
                                 "WHERE R.SEQUENCIAL_TITULO_RECEBER = 1001 ORDER BY R.ID_RECEBIMENTO_TITULO";
    const QString datas = "SELECT ID_CREDITO_INDEFINIDO, IFNULL(DATA_IDENTIFICACAO, '-') FROM TORVA_FIN.CREDITO_INDEFINIDO "
                          "WHERE ID_CREDITO_INDEFINIDO IN (1, 4) ORDER BY 1";
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        EXPECT_THROW(f.SpeedButton3Click(nullptr), EAbort);  // nothing chosen
        Localiza(f, 0, "1001");
        EXPECT_EQ(f.lblValorLiquido->Caption(), "1.530,99");
        EXPECT_EQ(f.lblAcrescimo->Caption(), "30,99");
        Escolhe(*f.DBGrid1, {1, 2});
        f.btnAdiciona->Click();
        EXPECT_THROW(f.SpeedButton3Click(nullptr), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(),
                  QString::fromUtf8("A soma dos créditos excede ou é inferior ao valor líquido do título. Verifique!"));
        // Typed beyond the cent, each amount is kept to the cent: 150,00 + 1.380,99.
        ASSERT_TRUE(Digita(f, 1, "149,995"));
        ASSERT_TRUE(Digita(f, 2, "1380,985"));
        EXPECT_EQ(f.lblTotalCreditos->Caption(), "1.530,99");

        // A failing link takes the whole save back; the form keeps what it had.
        host->Exec("CREATE TRIGGER TORVA_FIN.FALHA BEFORE INSERT ON CREDITO_IDENTIFICADO WHEN NEW.ID_CREDITO_INDEFINIDO = 1 "
                   "BEGIN SELECT RAISE(ABORT, 'ligacao recusada'); END");
        EXPECT_THROW(f.SpeedButton3Click(nullptr), EDatabaseError);
        EXPECT_EQ(NoBanco(recebimentos), "");
        EXPECT_EQ(NoBanco(datas), "1|-;4|-");
        EXPECT_EQ(f.titulo_selecionado, 1001);
        EXPECT_EQ(f.lblTotalCreditos->Caption(), "1.530,99");
        host->Exec("DROP TRIGGER TORVA_FIN.FALHA");

        f.SpeedButton3Click(nullptr);
        EXPECT_EQ(NoBanco(recebimentos), "4|134.5|150|15|0.5|0|46372|4;1|1365.5|1380.99|15|0.49|0|46370|1");
        EXPECT_EQ(NoBanco(datas), "1|-;4|46372");  // credit 4 used in full, credit 1 keeps 939,41
        EXPECT_EQ(Scalar("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1001, TRUNC(SYSDATE)) FROM DUAL"), "0");
        // Cleared: the title forgotten, the lists reread.
        EXPECT_EQ(f.titulo_selecionado, 0);
        EXPECT_EQ(f.edPesquisa->Text(), "");
        EXPECT_EQ(f.lblValorLiquido->Caption(), "");
        EXPECT_FALSE(f.SpeedButton3->isEnabled());
        EXPECT_EQ(f.lblTotalCreditos->Caption(), "0,00");
        EXPECT_EQ(Chaves(f.qryCreditoIndefinido, "VALOR"), "1|939,41");
        EXPECT_THROW(f.SpeedButton3Click(nullptr), EAbort);
    });
    // The list was refreshed: credit 4 left its pending credits.
    EXPECT_FALSE(form->Q_Identificao_Credito.Locate("ID_CREDITO_INDEFINIDO", {4}));
    EXPECT_TRUE(form->Q_Identificao_Credito.Locate("ID_CREDITO_INDEFINIDO", {1}));
}

// Two clerks on one database in a file, the other on a connection of its
// own: what it saved between this clerk's search and save is counted, and
// the save that would spend a credit or a title twice is refused, nothing
// of it written.
class DoisCaixasTest : public PastaDoBanco, public IdentificacaoPorTituloTest {
protected:
    DoisCaixasTest() : IdentificacaoPorTituloTest(pastaDoBanco.path()), outro(THostDatabase::Create(pastaDoBanco.path())) {}

    // The other clerk's receipt of a title against a credit, committed on its connection.
    void OutroRecebe(int titulo, int credito, double valor) {
        outro->Exec(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER,"
                                   " SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO)"
                                   " VALUES (901, %1, %2, 2, 46372, %3, %3);"
                                   "INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO VALUES (901, %2, 901)")
                        .arg(titulo)
                        .arg(credito)
                        .arg(valor, 0, 'f', 2));
    }
    QString Recebimentos() {
        return NoBanco("SELECT R.ID_RECEBIMENTO_TITULO, R.SEQUENCIAL_TITULO_RECEBER, C.ID_CREDITO_INDEFINIDO, R.VALOR_LIQUIDO"
                       " FROM TORVA_FIN.RECEBIMENTO_TITULO R JOIN TORVA_FIN.CREDITO_IDENTIFICADO C"
                       " ON C.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO ORDER BY 1");
    }

    std::unique_ptr<THostDatabase> outro;
};

TEST_F(DoisCaixasTest, WhatAnotherClerkSpentMeanwhileIsNotSpentAgain) {
    const QString antes = Recebimentos();
    const struct {
        const char* caso;
        int titulo, credito;  // of the other clerk's receipt
        double valor;
        QString mensagem;
    } casos[] = {
        {"the other clerk spent most of credit 1 on another title", 1002, 1, 1000,
         QString::fromUtf8("O valor digitado é maior que o valor em aberto do crédito, favor corrigir.")},
        {"the other clerk settled most of title 1001 with credit 4", 1001, 4, 1000,
         QString::fromUtf8("O valor bruto não pode ser maior que o valor em aberto do título.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
            Localiza(f, 0, "1001");
            ASSERT_EQ(f.lblValorLiquido->Caption(), "1.530,99");
            Escolhe(*f.DBGrid1, {1});
            f.btnAdiciona->Click();
            ASSERT_EQ(Chaves(f.qryCredito, "VALOR_ABERTO"), "1|2.320,40");
            ASSERT_TRUE(Digita(f, 1, "1530,99"));
            OutroRecebe(c.titulo, c.credito, c.valor);
            EXPECT_THROW(f.SpeedButton3Click(nullptr), EAbort);
            EXPECT_EQ(ui.Script().Messages().last(), c.mensagem);
            EXPECT_EQ(Recebimentos(), antes + (antes.isEmpty() ? "" : ";") +
                                          QStringLiteral("901|%1|%2|%3").arg(c.titulo).arg(c.credito).arg(c.valor));
            EXPECT_EQ(Credito(1, "IFNULL(DATA_IDENTIFICACAO, '-')"), "-");
        });
        outro->Exec("DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_IDENTIFICADO = 901;"
                    "DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 901");
    }
}

TEST_F(IdentificacaoPorTituloTest, ACheckIsSettledWithACreditAsTypeOne) {
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        f.PageControl1->SetActivePage(f.TabSheet2);
        f.ComboBox2->SetItemIndex(1);
        f.ComboBox2Change(f.ComboBox2);
        EXPECT_TRUE(f.edBanco->isVisibleTo(&f));
        f.edBanco->SetText("1");
        f.edAgencia->SetText("1234");
        f.edConta->SetText("77889");
        f.ePesqCheque->SetText("102");
        f.b_baixarCh->Click();
        EXPECT_EQ(f.cheque_selecionado, 502);
        EXPECT_EQ(f.lblVrLiquidoCh->Caption(), "180,00");
        Escolhe(*f.DBGrid1, {1});
        f.btnAdiciona->Click();
        ASSERT_TRUE(Digita(f, 1, "180"));
        f.SpeedButton3Click(nullptr);
    });
    EXPECT_EQ(NoBanco("SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.TIPO, M.VALOR_BRUTO, M.VALOR_LIQUIDO, M.DATA, "
                      "C.ID_CREDITO_INDEFINIDO FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE M JOIN TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE C "
                      "ON C.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
                      "AND C.SEQUENCIAL_CHEQUE_PRE = M.SEQUENCIAL_CHEQUE_PRE WHERE M.SEQUENCIAL_CHEQUE_PRE = 502"),
              "1|1|180|180|46370|1");
    EXPECT_TRUE(ui.Script().Messages().isEmpty()) << ui.Script().Messages().join('\n').toStdString();
}

// The lookups by each criterion, their refusals, and figures held until
// another title or a clearing.
TEST_F(IdentificacaoPorTituloTest, TitlesAndChecksAreLookedUpByEachCriterion) {
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = 46371 WHERE SEQUENCIAL_TITULO_RECEBER = 1004");
    host->Exec("UPDATE TORVA_FIN.CHEQUE_PRE SET CODIGO_BARRA = '34191234500000180001' WHERE SEQUENCIAL_CHEQUE_PRE = 502");
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        const std::tuple<int, const char*, double, const char*> titulos[] = {
            {0, "1003", 1003, "310,00"}, {1, "DP-1002", 1002, "820,40"}, {2, "00001001", 1001, "1.530,99"}};
        for (const auto& [criterio, texto, chave, liquido] : titulos) {
            Localiza(f, criterio, texto);
            EXPECT_EQ(f.titulo_selecionado, chave) << texto;
            EXPECT_EQ(f.lblValorLiquido->Caption(), liquido) << texto;
        }
        const std::pair<const char*, const char*> recusados[] = {
            {"9999", "Título não encontrado."}, {"1004", "O título já está baixado: não há valor em aberto a identificar."}};
        for (const auto& [texto, mensagem] : recusados) {
            EXPECT_THROW(Localiza(f, 0, texto), EAbort);
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(mensagem));
            EXPECT_EQ(f.titulo_selecionado, 1001) << texto;
        }
        EXPECT_THROW(Localiza(f, 0, "abc"), EConvertError);

        // Figures changed since (as the detail form does) stay for the same title.
        f.valor_liquido = 1400;
        Localiza(f, 0, "1001");
        EXPECT_EQ(f.lblValorLiquido->Caption(), "1.400,00");
        f.LimpaCampos();
        Localiza(f, 0, "1001");
        EXPECT_EQ(f.lblValorLiquido->Caption(), "1.530,99");

        f.PageControl1->SetActivePage(f.TabSheet2);
        EXPECT_FALSE(f.edBanco->isVisibleTo(&f));
        // Key 0 takes the first open cheque: 502, past the settled 501.
        const std::tuple<int, const char*, double> cheques[] = {{0, "0", 502}, {0, "502", 502}, {2, "34191234500000180001", 502}};
        for (const auto& [criterio, texto, chave] : cheques) {
            f.ComboBox2->SetItemIndex(criterio);
            f.ePesqCheque->SetText(texto);
            f.b_baixarCh->Click();
            EXPECT_EQ(f.cheque_selecionado, chave) << texto;
        }
        EXPECT_EQ(f.lblVrLiquidoCh->Caption(), "180,00");
        f.ComboBox2->SetItemIndex(0);
        f.ePesqCheque->SetText("999");
        EXPECT_THROW(f.b_baixarCh->Click(), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), "Cheque Inexistente nesta empresa!");
        EXPECT_EQ(f.cheque_selecionado, 0);
        EXPECT_EQ(f.ePesqCheque->Text(), "");

        host->Exec("DELETE FROM TORVA_FIN.PARAMETROS");
        f.PageControl1->SetActivePage(f.TabSheet1);
        EXPECT_THROW(Localiza(f, 0, "1003"), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Parâmetros Financeiros inexistente nesta empresa!"));
    });
}

// The ledger accounts typed into a settlement row: of the company, of the
// last level, active or not, their keys filled; none clears the key.
TEST_F(IdentificacaoPorTituloTest, TheAccountsOfASettlementRowAreChecked) {
    host->Exec("UPDATE TORVA_FIS.CONTA_CONTABIL SET ATIVA = 0 WHERE CONTA = 3102");
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        Localiza(f, 0, "1001");
        TQuery& t = f.Q_Titulo;
        const std::tuple<const char*, const char*, const char*> casos[] = {
            {"31", "", "A conta acréscimo 1 não é do último nível !"},
            {"99", "", "A conta acréscimo 1 não existe nesta empresa !"},
            {"3102", "3", nullptr},
            {"", "", nullptr}};
        for (const auto& [conta, chave, mensagem] : casos) {
            t.Edit();
            t.FieldByName("CONTA_CA1").SetAsString(conta);
            t.FieldByName("ACRESCIMO1").SetAsFloat(30);
            t.FieldByName("ACRESCIMO2").SetAsFloat(0.99);
            if (mensagem) {
                EXPECT_THROW(t.Post(), EAbort) << conta;
                EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(mensagem));
                t.Cancel();
                continue;
            }
            t.Post();
            EXPECT_EQ(t.FieldByName("CONTA_ACRESCIMO1").AsString(), chave) << conta;
            EXPECT_EQ(t.FieldByName("ACRESCIMOS").AsFloat(), 30.99);
        }
    });
}

// The detail form starts from the figures shown, suggests the company's
// account with its ledger key and hands the figures back.
TEST_F(IdentificacaoPorTituloTest, TheTitleDetailHandsItsFiguresBack) {
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        f.edPesquisa->SetText("1001");
        WhileModal<TF_Identificacao_Credito_Por_Titulo_Detalhe>([&] { f.b_baixardetalhe->Click(); return 0; },
                                                                [&](TF_Identificacao_Credito_Por_Titulo_Detalhe& d) {
            EXPECT_EQ(d.DBEdit1->Text(), "1.500,00");
            EXPECT_EQ(d.DBEdit7->Text(), "30,00");
            f.Q_Titulo.FieldByName("DESCONTO1").SetAsFloat(10);
            d.Atualiza_Valor();
            EXPECT_EQ(f.Q_Titulo.FieldByName("CONTA_CD1").AsString(), "4101");  // the company's default
            EXPECT_EQ(f.Q_Titulo.FieldByName("CONTA_DESCONTO1").AsString(), "5");
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(f.lblValorLiquido->Caption(), "1.520,99");
        EXPECT_EQ(f.desconto1, 10);
        EXPECT_EQ(f.conta_desconto1, 5);
        EXPECT_TRUE(ui.Script().Messages().isEmpty());
    });
}

// The title detail by title reads a discount typed after a click as the
// forms show figures: a text no figure stops the save, kept in its box;
// more decimals are the cent shown.
TEST_F(IdentificacaoPorTituloTest, TheTitleDetailReadsADiscountAsShown) {
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        f.edPesquisa->SetText("1001");
        WhileModal<TF_Identificacao_Credito_Por_Titulo_Detalhe>([&] { f.b_baixardetalhe->Click(); return 0; },
                                                                [&](TF_Identificacao_Credito_Por_Titulo_Detalhe& d) {
            TDBEdit* desconto = d.DBEdit9;
            for (const char* digitado : {"1e1", "10,555"}) {
                QTest::mouseClick(desconto, Qt::LeftButton, {}, QPoint(desconto->width() - 4, desconto->height() / 2));
                QTest::keyClick(desconto, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(desconto, digitado);
                d.B_Grava->click();
            }
        });
        EXPECT_EQ(f.desconto1, 10.56);
    });
    EXPECT_EQ(ui.Script().Messages(), QStringList{QString::fromUtf8("\"1e1\" não é um valor. Digite o valor como 1.500,00.")});
}

// The cheque detail by title holds the amounts to what their fields may
// hold, as every settlement does: a discount below zero is refused with
// nothing handed back; one typed with more decimals is the cent it shows,
// and the cheque of 180,00 is cleared to 0,00.
TEST_F(IdentificacaoPorTituloTest, TheChequeDetailRefusesANegativeDiscountAndClearsTheChequeToTheCent) {
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        f.PageControl1->SetActivePage(f.TabSheet2);
        f.ComboBox2->SetItemIndex(1);
        f.ComboBox2Change(f.ComboBox2);
        f.edBanco->SetText("1");
        f.edAgencia->SetText("1234");
        f.edConta->SetText("77889");
        f.ePesqCheque->SetText("102");
        for (const char* desconto : {"-30", "10,555"}) {
            SCOPED_TRACE(desconto);
            WhileModal<TF_Identificacao_Credito_Por_Cheque_Detalhe>([&] { f.b_baixardetalheCh->Click(); return 0; },
                                                                    [&](TF_Identificacao_Credito_Por_Cheque_Detalhe& d) {
                TDBEdit* edit = d.DBEdit9;
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
                QTest::keyClicks(edit, desconto);
                d.DBEdit13->setFocus();
                d.B_Grava->click();
                if (*desconto != '-') return;
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.focusWidget(), edit);  // the window's own: the list may hold the application's focus offscreen
                EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("O valor digitado não pode ser negativo, favor corrigir."));
            });
        }
        EXPECT_EQ(f.lblVrLiquidoCh->Caption(), "169,44");
        Escolhe(*f.DBGrid1, {1});
        f.btnAdiciona->Click();
        ASSERT_TRUE(Digita(f, 1, "169,44"));
        f.SpeedButton3Click(nullptr);
    });
    EXPECT_EQ(NoBanco("SELECT VALOR_BRUTO, DESCONTO1, VALOR_LIQUIDO FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 502"),
              "180|10.56|169.44");
    EXPECT_EQ(ui.Script().Messages(), QStringList{QString::fromUtf8("O valor digitado não pode ser negativo, favor corrigir.")});
}

TEST_F(IdentificacaoPorTituloTest, TheFormIsGrabbedToPng) {
    const QString png = TestImagePath("F_Identificacao_Credito_Por_Titulo.png");
    PorTitulo([&](TF_Identificacao_Credito_Por_Titulo& f) {
        Localiza(f, 0, "1001");
        Escolhe(*f.DBGrid1, {2});
        f.btnAdiciona->Click();
        ASSERT_TRUE(f.grab().save(png));
    });
    EXPECT_FALSE(QImage(png).isNull());
}

}  // namespace
