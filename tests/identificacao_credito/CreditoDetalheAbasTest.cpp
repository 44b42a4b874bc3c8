// The credit form's tabs on credit 1 (2.320,40 of 14/12/2026, movement 1,
// no customer): titles and cheques settled against it, returns of it, and
// the rows each writes.

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "support/ComandosOuvidos.h"
#include "support/TestImages.h"

#include <QRegularExpression>
#include <QScreen>
#include <QTableView>

namespace {

class CreditoDetalheAbasTest : public CreditoFormTest {
protected:
    CreditoDetalheAbasTest() { Abre(true, true, false); }

    QString Recebimentos() {
        return NoBanco("SELECT ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, "
                       "DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, "
                       "IFNULL(CONTA_ACRESCIMO1, '-'), IFNULL(CONTA_ACRESCIMO2, '-'), IFNULL(CONTA_DESCONTO1, '-'), "
                       "IFNULL(CONTA_DESCONTO2, '-'), MOEDA_RECEBIMENTO, VALOR_COTACAO, TC_VALOR "
                       "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1 ORDER BY 1");
    }
    QString Vinculos() {
        return NoBanco("SELECT ID_CREDITO_IDENTIFICADO, ID_CREDITO_INDEFINIDO, ID_RECEBIMENTO_TITULO "
                       "FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = 1 ORDER BY 1");
    }

    // The cheque settlements of credit 1's movement, then their links.
    QString ChequesEVinculos() {
        return NoBanco("SELECT SEQUENCIAL_CHEQUE_PRE, CODIGO_TIPO_BAIXA, TIPO, DATA, VALOR_BRUTO, VALOR_LIQUIDO, DESCONTO1, "
                       "IFNULL(CONTA_DESCONTO1, '-') FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1") +
               " / " +
               NoBanco("SELECT ID_CREDITO_IDENTIFICADO_CHEQUE, ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                       "SEQUENCIAL_CHEQUE_PRE FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = 1");
    }

    // Searches a title by the criterion and settles it at once.
    void Baixa(int criterio, const QString& texto) {
        Detalhe().ComboBox1->SetItemIndex(criterio);
        Detalhe().edPesquisa->SetText(texto);
        Detalhe().b_baixar->Click();
    }
    // As Baixa, for a refusal with that message; nothing is written.
    void Recusada(int criterio, const QString& texto, const QString& mensagem) {
        const QString antes = Recebimentos();
        EXPECT_THROW(Baixa(criterio, texto), EAbort) << texto.toStdString();
        EXPECT_EQ(ui.Script().Messages().value(ui.Script().Messages().size() - 1), mensagem) << texto.toStdString();
        EXPECT_EQ(Recebimentos(), antes) << texto.toStdString();
    }
    // Title 1003 settled in the account's currency, from local company 2.
    void MoedaEEmpresaDoTitulo1003() {
        host->Exec("UPDATE TORVA.CONFIG_TORVA SET CONTA_MOEDA_INTERNACIONAL = 1");
        host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 1003");
    }
    void RecusaVinculos() {
        host->Exec("CREATE TRIGGER TORVA_FIN.VINCULO_RECUSADO BEFORE INSERT ON CREDITO_IDENTIFICADO "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-02291: integrity constraint violated'); END");
    }
    // Receipts of movement 1, links, title 1003's currency and local company.
    QString Escritos() {
        return NoBanco("SELECT (SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1) || '|' || "
                       "(SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO) || '|' || "
                       "IFNULL((SELECT MOEDA FROM TORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 1003), '-') || '|' || "
                       "(SELECT CODIGO_EMPRESA_LOCAL FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1003)");
    }
    // Leaves the credit form; its row was saved before the settlements.
    void Sai() {
        if (RegistroAlterado(&Q())) ui.Script().Answer(mrNo);
        Detalhe().B_Sair->click();
    }
};

// A bar code of Bradesco's boletos with the title number 12345678901 at 26.
const QString CodigoBarras = QStringLiteral("23791234500000310001234091234567890112345678");

// Credit 1 raised to 2.400,00; titles of customers 20 and 21, one network.
TEST_F(CreditoDetalheAbasTest, BaixarWritesTheReceiptAtTheComputedAmountsWithItsLink) {
    host->Exec("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET VALOR = 2400 WHERE ID_CREDITO_INDEFINIDO = 1");
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '12345678901' WHERE SEQUENCIAL_TITULO_RECEBER = 1002");
    host->Exec("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, "
               "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, DATA_VENCIMENTO, VALOR) VALUES (1006, 1, 1, 20, 1, 'DP-1006', 46380, 100)");
    b_executa();
    Altera(1, [&] {
        // Two days late: penalty 30,00 into the first surcharge, interest 0,99 into the second.
        Baixa(1, "DP-1001");
        Baixa(2, CodigoBarras);
        EXPECT_EQ(Detalhe().Q_Titulo.RecordCount(), 2);
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "48,61");
        EXPECT_EQ(Detalhe().edPesquisa->Text(), "");
        // 100,00 more would exceed the credit.
        Recusada(0, "1006", QString::fromUtf8("ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) "
                                              "ultrapassam o valor do crédito!"));
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "48,61");
        Sai();
    });
    EXPECT_EQ(Recebimentos(), "101|1001|1|2|46372|1500|1530.99|30|0.99|0|0|3|2|-|-|1|1|1;"
                              "102|1002|1|2|46372|820.4|820.4|0|0|0|0|-|-|-|-|1|1|1");
    EXPECT_EQ(Vinculos(), "101|1|101;102|1|102");
    EXPECT_EQ(Credito(1, "IFNULL(DATA_IDENTIFICACAO, 'NULL')"), "NULL");
}

// The new title's customer is that of the title found, whatever the
// criterion: 1002 (customer 21) is of the network of the linked 1001 (20).
TEST_F(CreditoDetalheAbasTest, BaixarChecksTheNetworkOfTheTitleFoundAndIdentifiesTheCredit) {
    Vincula({{1001, 1500}});
    host->Exec("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO VALUES (1002, 1, 77, 46360)");  // registered at the bank
    Altera(1, [&] {
        Recusada(1, "DP-1003", QString::fromUtf8("Atenção! Operação não permitida! Os Títulos vinculados não pertencem ao mesmo "
                                                 "Cliente ou a mesma Rede do Cliente da Identificação de Crédito! Por favor, verifique."));
        Baixa(1, "DP-1002");
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "0,00");
        Sai();
    });
    EXPECT_EQ(Credito(1, "DATA_IDENTIFICACAO"), "46372");
    EXPECT_EQ(NoBanco("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, IFNULL(SEQUENCIAL_REMESSA, '-') "
                      "FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1002 ORDER BY 2"),
              "1002|1|77;1002|2|-");
}

TEST_F(CreditoDetalheAbasTest, BaixarRefusesWithTheMessageOfEachCheck) {
    struct Caso {
        const char *preparo, *desfaz;
        int criterio;
        const char *texto, *mensagem;
    };
    const Caso casos[] = {
        {"", "", 0, "9999", "Título receber inexistente nesta empresa!"},
        {"UPDATE TORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 1003",
         "UPDATE TORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'A'", 0, "1003",
         "Atenção! Não é permitido incluir Títulos a Receber originados de Notas de Saída não autorizada!"},
        {"UPDATE TORVA_FIN.PARAMETROS SET CODIGO_EMPRESA = 9 WHERE CODIGO_EMPRESA = 1",
         "UPDATE TORVA_FIN.PARAMETROS SET CODIGO_EMPRESA = 1 WHERE CODIGO_EMPRESA = 9", 0, "1003",
         "Parâmetros Financeiros inexistente nesta empresa!"},
        {"UPDATE TORVA_FIN.PARAMETROS SET REC_ACRESCIMO1 = 1", "UPDATE TORVA_FIN.PARAMETROS SET REC_ACRESCIMO1 = 3", 0, "1001",
         "A conta acréscimo 1 não é do último nível !"},
        {"UPDATE TORVA_FIS.CONTA_CONTABIL SET ATIVA = 0 WHERE CODIGO_CONTA_CONTABIL = 2",
         "UPDATE TORVA_FIS.CONTA_CONTABIL SET ATIVA = 1", 0, "1001", "A conta acréscimo 2 não está ativa !"},
        // Without a default account the surcharge gets none, and no check.
        {"UPDATE TORVA_FIN.PARAMETROS SET REC_ACRESCIMO1 = NULL", "UPDATE TORVA_FIN.PARAMETROS SET REC_ACRESCIMO1 = 3", 1,
         "DP-1001", ""},
    };
    Altera(1, [&] {
        for (const Caso& c : casos) {
            if (*c.preparo) host->Exec(c.preparo);
            if (*c.mensagem) {
                Recusada(c.criterio, c.texto, QString::fromUtf8(c.mensagem));
            } else {
                Baixa(c.criterio, c.texto);
                EXPECT_EQ(Recebimentos().section(u'|', 11, 12), "-|2");
                Desvincula();
                Detalhe().AbreTitulos();
            }
            if (*c.desfaz) host->Exec(c.desfaz);
        }
        // The identification date may not come before the credit's.
        Detalhe().cxDateEdit1->SetDate(EncodeDate(2026, 12, 13));
        Recusada(0, "1003", QString::fromUtf8("Data da Identificação não pode ser menor que a data de entrada do crédito!"));
        // Nor be none, or half typed.
        Detalhe().cxDateEdit1->Clear();
        Recusada(0, "1003", QString::fromUtf8("Informe a data: digite o dia, o mês e o ano (dd/mm/aaaa)."));
        Detalhe().cxDateEdit1->setText("16/12/");
        Recusada(0, "1003", QString::fromUtf8("\"16/12/____\" não é uma data válida: digite o dia, o mês e o ano (dd/mm/aaaa)."));
        Detalhe().cxDateEdit1->SetDate(EncodeDate(2026, 12, 16));
        // A title of another local company: No leaves it as it was.
        host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 1003");
        ui.Script().Answer(mrNo);
        const qsizetype antes = ui.Script().Messages().size();
        EXPECT_THROW(Baixa(0, "1003"), EAbort);
        EXPECT_EQ(ui.Script().Messages().value(antes),
                  QString::fromUtf8("O Título não pertence a mesma empresa da conta seleciona.Deseja alterar a empresa local (2) "
                                    "para a mesma empresa da conta (1)?"));
        Sai();
    });
    EXPECT_EQ(Recebimentos(), "");
    EXPECT_EQ(NoBanco("SELECT CODIGO_EMPRESA_LOCAL FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1003"), "2");
}

// The currency, the local company, the receipt and its link go together
// or not at all.
TEST_F(CreditoDetalheAbasTest, ASettlementThatFailsHalfWayLeavesNothingWritten) {
    MoedaEEmpresaDoTitulo1003();
    RecusaVinculos();
    Altera(1, [&] {
        ui.Script().Answer(mrYes);
        EXPECT_THROW(Baixa(0, "1003"), EDatabaseError);
        EXPECT_EQ(Escritos(), "0|1|-|2");
        EXPECT_EQ(Detalhe().Q_Titulo.RecordCount(), 0);
        host->Exec("DROP TRIGGER TORVA_FIN.VINCULO_RECUSADO");
        ui.Script().Answer(mrYes);
        Baixa(0, "1003");
        EXPECT_EQ(Escritos(), "1|2|1|1");
        Sai();
    });
}

// Through the settlement form the insert's writes wait for its save: a
// form left unsaved, or after a failed save, takes them back; a failed
// save undoes only itself, so the next one writes everything once.
TEST_F(CreditoDetalheAbasTest, ADetailedSettlementIsWrittenWhole) {
    MoedaEEmpresaDoTitulo1003();
    TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
    const auto detalhada = [&](const std::function<void()>& passos) {
        Detalhe().ComboBox1->SetItemIndex(0);
        Detalhe().edPesquisa->SetText("1003");
        ui.Script().Answer(mrYes);  // the title goes to the account's company
        WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, passos);
    };
    const auto grava = [&] { titulo.B_Grava->click(); };
    const auto sai = [&] {
        ui.Script().Answer(mrNo);  // leaving: do not save
        titulo.B_Sair->click();
        EXPECT_FALSE(titulo.isVisible());
    };
    Altera(1, [&] {
        detalhada(sai);
        EXPECT_EQ(Escritos(), "0|1|-|2");
        RecusaVinculos();
        detalhada([&] {
            grava();
            EXPECT_TRUE(titulo.isVisible());
            sai();
        });
        EXPECT_EQ(Escritos(), "0|1|-|2");
        detalhada([&] {
            grava();
            EXPECT_EQ(Escritos(), "0|1|1|1");  // pending for the next attempt
            host->Exec("DROP TRIGGER TORVA_FIN.VINCULO_RECUSADO");
            grava();
            EXPECT_FALSE(titulo.isVisible());
        });
        EXPECT_FALSE(Detalhe().Q_Titulo.Database().InTransaction());
        EXPECT_EQ(Escritos(), "1|2|1|1");
        Sai();
    });
    EXPECT_EQ(NoBanco("SELECT R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_LIQUIDO, R.MOEDA_RECEBIMENTO FROM TORVA_FIN.CREDITO_IDENTIFICADO C "
                      "JOIN TORVA_FIN.RECEBIMENTO_TITULO R ON R.ID_RECEBIMENTO_TITULO = C.ID_RECEBIMENTO_TITULO "
                      "WHERE C.ID_CREDITO_INDEFINIDO = 1"),
              "1003|310|1");
    EXPECT_EQ(ui.Script().Messages().filter("ORA-02291").size(), 2);
}

// The settlement is saved under the lock of the credit's row, then the
// title's, and the title's open value is read again after them: a receipt
// of the title another clerk saved before these locks leaves too little
// open, and the save is refused with the form's message, nothing written.
TEST_F(CreditoDetalheAbasTest, ASettlementReadsTheTitlesOpenValueAgainUnderItsLock) {
    TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
    Altera(1, [&] {
        Detalhe().ComboBox1->SetItemIndex(0);
        Detalhe().edPesquisa->SetText("1001");
        QStringList vistos;
        WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] {
            host->Exec("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER,"
                       " SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO)"
                       " VALUES (901, 1001, 4, 2, 46372, 1000, 1000)");
            {
                const TComandosOuvidos ouvidos(host->Handle());
                titulo.B_Grava->click();
                vistos = ouvidos.Vistos();
            }
            EXPECT_TRUE(titulo.isVisible());
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Total de Valor Bruto maior que Valor do Título!"));
            ui.Script().Answer(mrNo);
            titulo.B_Sair->click();
        });
        const qsizetype credito = Primeiro(vistos, {"FROM TORVA_FIN.CREDITO_INDEFINIDO", "/*FOR UPDATE*/"});
        const qsizetype doTitulo = Primeiro(vistos, {"FROM TORVA_FIN.TITULO_RECEBER", "/*FOR UPDATE*/"}, credito + 1);
        EXPECT_GE(credito, 0) << qPrintable(vistos.join(u'\n'));
        EXPECT_GT(doTitulo, credito) << qPrintable(vistos.join(u'\n'));
        EXPECT_GT(Primeiro(vistos, {"VALOR_ABERTO("}, doTitulo + 1), doTitulo);
        EXPECT_EQ(Recebimentos(), "");
        EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001"), "0");
        Sai();
    });
}

// Undoing a title's identification is one piece: the receipt's delete
// refused, the link and the receipt stay and the grid still shows the title.
TEST_F(CreditoDetalheAbasTest, ExcluiWithTheReceiptRefusedLeavesTheLinkAndTheReceipt) {
    Vincula({{1001, 1500}});
    host->Exec("CREATE TRIGGER TORVA_FIN.RECEBIMENTO_PRESO BEFORE DELETE ON RECEBIMENTO_TITULO "
               "BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint violated - child record found'); END");
    const QString recebimentos = Recebimentos();
    Altera(1, [&] {
        ui.Script().Answer(mrYes);
        EXPECT_THROW(Detalhe().b_exclui->Click(), EDatabaseError);
        EXPECT_EQ(Vinculos(), "201|1|201");
        EXPECT_EQ(Recebimentos(), recebimentos);
        EXPECT_EQ(Detalhe().Q_Titulo.RecordCount(), 1);
        EXPECT_FALSE(Detalhe().Q_Titulo.Database().InTransaction());
        host->Exec("DROP TRIGGER TORVA_FIN.RECEBIMENTO_PRESO");
        ui.Script().Answer(mrYes);
        Detalhe().b_exclui->Click();
        EXPECT_EQ(Vinculos() + Recebimentos(), "");
        Sai();
    });
}

// The identification date a settlement or a delete moves is written in
// its transaction: refused, it takes the settlement or the delete back.
TEST_F(CreditoDetalheAbasTest, TheIdentificationDateGoesWithTheSettlementOrDeleteThatMovesIt) {
    const auto estado = [&] {
        return NoBanco("SELECT (SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = 1), "
                       "(SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1), "
                       "(SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1), "
                       "(SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = 1), "
                       "IFNULL(DATA_IDENTIFICACAO, '-') "
                       "FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 1");
    };
    // Refused at the date's write the step leaves everything as it was; then it goes through.
    const auto recusadaDepoisFeita = [&](const char* quando, const std::function<void()>& passo, const char* depois) {
        const QString antes = estado();
        host->Exec(QStringLiteral("CREATE TRIGGER TORVA_FIN.DATA_RECUSADA BEFORE UPDATE OF DATA_IDENTIFICACAO ON CREDITO_INDEFINIDO "
                                  "WHEN %1 BEGIN SELECT RAISE(ABORT, 'ORA-00060: deadlock detected while waiting for resource'); END")
                       .arg(QLatin1String(quando)));
        EXPECT_THROW(passo(), EDatabaseError) << depois;
        EXPECT_EQ(estado(), antes) << depois;
        host->Exec("DROP TRIGGER TORVA_FIN.DATA_RECUSADA");
        passo();
        EXPECT_EQ(estado(), depois);
    };
    const char* marca = "NEW.DATA_IDENTIFICACAO IS NOT NULL";
    const char* limpa = "OLD.DATA_IDENTIFICACAO IS NOT NULL AND NEW.DATA_IDENTIFICACAO IS NULL";
    Vincula({{1001, 1500}});
    Altera(1, [&] {
        recusadaDepoisFeita(marca, [&] { Baixa(1, "DP-1002"); }, "2|2|0|0|46372");  // 820,40: the rest of the credit
        recusadaDepoisFeita(limpa, [&] {
            ui.Script().Answer(mrYes);
            Detalhe().b_exclui->Click();
        }, "1|1|0|0|-");
        Sai();
    });
    Desvincula();
    Vincula({{1001, 2140.40}});
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
        recusadaDepoisFeita(marca, [&] {
            Detalhe().ePesqCheque->SetText("502");  // 180,00: the rest of the credit
            Detalhe().b_baixarCh->Click();
        }, "1|1|1|1|46372");
        recusadaDepoisFeita(limpa, [&] {
            ui.Script().Answer(mrYes);
            Detalhe().b_ExcluiCh->Click();
        }, "1|1|0|0|-");
        Sai();
    });
}

// The withdrawal instruction goes with the settlement it follows: refused,
// it leaves nothing of the settlement, quick or in detail.
TEST_F(CreditoDetalheAbasTest, ASettlementWhoseWithdrawalFailsLeavesNothing) {
    MoedaEEmpresaDoTitulo1003();
    host->Exec("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO VALUES (1003, 1, 77, 46360)");  // registered at the bank
    host->Exec("CREATE TRIGGER TORVA_FIN.RETIRADA_RECUSADA BEFORE INSERT ON INSTRUCAO_TITULO "
               "BEGIN SELECT RAISE(ABORT, 'ORA-20001: remessa de instrucoes fechada'); END");
    TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
    Altera(1, [&] {
        ui.Script().Answer(mrYes);
        EXPECT_THROW(Baixa(0, "1003"), EDatabaseError);
        EXPECT_EQ(Escritos(), "0|1|-|2");
        EXPECT_EQ(Detalhe().Q_Titulo.RecordCount(), 0);

        Detalhe().edPesquisa->SetText("1003");
        ui.Script().Answer(mrYes);
        WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] {
            titulo.B_Grava->click();
            EXPECT_TRUE(titulo.isVisible());  // the save failed
            ui.Script().Answer(mrNo);
            titulo.B_Sair->click();
        });
        EXPECT_EQ(Escritos(), "0|1|-|2");
        Sai();
    });
    EXPECT_EQ(Credito(1, "IFNULL(DATA_IDENTIFICACAO, 'NULL')"), "NULL");
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1003"), "1");
}

// Without the right to change, the grids change nothing: their
// double-click and their menus obey the disabled buttons.
TEST_F(CreditoDetalheAbasTest, AReadOnlyFormsGridsOpenNoSettlement) {
    Vincula({{1001, 1500}}, 180);
    host->Session().noUpdate = 1;
    bool aberto = false;
    const auto tenta = [&](TForm& baixa, const std::function<void()>& acao) {
        WhileShown(baixa, [&] { acao(); return 0; }, [&] { aberto = true; });
    };
    Altera(1, [&] {
        Detalhe().AbreCheques();
        for (auto [grade, baixa, item] : {std::tuple<TDBGrid*, TForm*, TMenuItem*>{Detalhe().DBGrid1, F_Identificacao_Credito_Titulo,
                                                                                 Detalhe().MenuItem2},
                                          {Detalhe().gCheque, F_Identificacao_Credito_Cheque, Detalhe().MenuItem1}}) {
            ASSERT_EQ(grade->DataSet()->RecordCount(), 1);
            tenta(*baixa, [&] { Q_EMIT grade->View()->doubleClicked(grade->View()->model()->index(0, 0)); });
            tenta(*baixa, [&] { item->trigger(); });
        }
        Detalhe().B_Sair->click();
    });
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

}  // namespace

// Cheque 502 (000102 of bank 1, agency 1234, account 77889, 180,00) is
// open, 501 settled, 503 open in dollars.
TEST_F(CreditoDetalheAbasTest, TheChequeSearchFindsAnOpenChequeOfTheCompanyByEachCriterion) {
    host->Exec("UPDATE TORVA_FIN.CHEQUE_PRE SET CODIGO_BARRA = '001234567700000102098765432101' WHERE SEQUENCIAL_CHEQUE_PRE = 502");
    host->Exec("INSERT INTO TORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, NUMERO_CHEQUE, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO,"
               " VALOR, VENCIMENTO, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_INDICE)"
               " VALUES (503, '000103', 23, 2, 90.00, 46373, 1, 1234, '77889', 1, 1, 2)");
    struct Caso {
        int criterio;
        const char *texto, *banco, *agencia, *conta, *mensagem;
        double achado;
    };
    const Caso casos[] = {
        {0, "502", "", "", "", "", 502},
        {1, "102", "1", "1234", "77889", "", 502},
        {1, "102", "1", "1234", "77880", "Cheque Inexistente nesta empresa!", 0},
        {2, "001234567700000102098765432101", "", "", "", "", 502},
        {0, "999", "", "", "", "Cheque Inexistente nesta empresa!", 0},
        {0, "501", "", "", "", "Cheque Inexistente nesta empresa!", 0},
        {0, "503", "", "", "", "Moeda do Cheque e da Conta Corrente devem ser iguais !", 503},
    };
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
        EXPECT_FALSE(Detalhe().edBanco->isVisible());
        for (const Caso& c : casos) {
            Detalhe().ComboBox2->SetItemIndex(c.criterio);
            Detalhe().ComboBox2Change(nullptr);
            EXPECT_EQ(Detalhe().edBanco->isVisible(), c.criterio == 1);
            Detalhe().ePesqCheque->SetText(c.texto);
            Detalhe().edBanco->SetText(c.banco);
            Detalhe().edAgencia->SetText(c.agencia);
            Detalhe().edConta->SetText(c.conta);
            if (*c.mensagem) {
                EXPECT_THROW(Detalhe().LocalizaCheque(), EAbort) << c.texto;
                EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(c.mensagem)) << c.texto;
                EXPECT_EQ(Detalhe().ePesqCheque->Text(), "");
            } else {
                Detalhe().LocalizaCheque();
            }
            EXPECT_EQ(cheque_selecionado, c.achado) << c.texto;
        }
        // A number that is no number stops the search.
        Detalhe().ComboBox2->SetItemIndex(1);
        Detalhe().ComboBox2Change(nullptr);
        Detalhe().ePesqCheque->SetText("102");
        EXPECT_THROW(Detalhe().LocalizaCheque(), EConvertError);
        Sai();
    });
}

// A return starts on the credit's account with fresh keys; each check
// refuses the post with its message; a save writes the debit movement
// ('R') and its link.
TEST_F(CreditoDetalheAbasTest, AReturnIsCheckedThenWrittenAsADebitMovementWithItsLink) {
    host->Exec("INSERT INTO TORVA_FIN.HISTORICO_BANCARIO (CODIGO_HISTORICO_BANCARIO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, "
               "GERA_CREDITO_INDEFINIDO, TRANSFERENCIA, TRANSFERENCIA_AUTOMATICA) VALUES "
               "(14, 'DEBITO DO EXTRATO', 'DVC', 1, 0, 0), (15, 'TRANSFERENCIA AUTOMATICA', 'DVC', 0, 0, 1)");
    host->Exec("INSERT INTO TORVA_GER.EMPENHO VALUES (2, 'INATIVO', 0, 1)");
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"SEQUENCIAL_CONTA_CORRENTE", {}, " ATENÇÃO: A conta corrente deve ser informada!"},
        {"CODIGO_HISTORICO", 10, "ATENÇÃO: Não é pemitido lançar uma Devolução de Crédito com Histórico Bancário do tipo \"CRÉDITO\" "},
        {"CODIGO_HISTORICO", 14, "ATENÇÃO: O histórico bancário informado está configurado para gerar crédito indefinido \r"
                                 "e só poderá ser usado a partir do extrato bancário. \rPor favor, informe um outro histórico."},
        {"CODIGO_HISTORICO", 15, "ATENÇÃO: O histórico bancário informado está configurado para transferencia \r"
                                 "Por favor, informe um outro histórico."},
        {"CODIGO_ESPECIE_MOVIMENTO", "XYZ", "Espécie inválida !"},
        {"CODIGO_ESPECIE_MOVIMENTO", "CRE", "ATENÇÃO: Não é pemitido lançar crédito indefinido com espécie do tipo \"CRÉDITO\" !"},
        {"CODIGO_EMPENHO", {}, "É necessário informar o empenho !"},
        {"CODIGO_EMPENHO", 2, "Empenho inválido, não está ativo ou não visível no módulo Financeiro!  "},
        {"VALOR", 2320.41, "ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) ultrapassam o valor do crédito!"},
    };
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet4);
        TQuery& q = Detalhe().Q_DevolucaoCredito;
        for (const Caso& c : casos) {
            NovaDevolucao();
            q.FieldByName(c.campo).SetValue(c.valor);
            EXPECT_THROW(q.Post(), EAbort) << c.campo;
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(c.mensagem)) << c.campo;
            q.Cancel();
        }
        NovaDevolucao();
        EXPECT_EQ(q.FieldByName("ID_CREDITO_IDENTIFICADO_DEV").AsString(), "110");
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsString(), "110");
        EXPECT_EQ(q.FieldByName("NUMERO_CONTA").AsString() + "|" + q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsString(), "98765|3");
        // What the return form's save does.
        auto* salva = CreateForm<TF_DetailGrid2>();
        salva->MainTable = &q;
        salva->Grava();
        salva->Free();
        EXPECT_EQ(Detalhe().CalculaValorTotal(0), 120);
        Sai();
    });
    EXPECT_EQ(NoBanco("SELECT M.SEQUENCIAL_CONTA_CORRENTE, M.CODIGO_HISTORICO, M.CODIGO_ESPECIE_MOVIMENTO, M.CODIGO_EMPENHO, "
                      "M.DOCUMENTO, M.DATA, M.VALOR, M.ORIGEM, M.NOMINAL, C.ID_CREDITO_INDEFINIDO, C.NOMINAL "
                      "FROM TORVA_FIN.MOVIMENTO_BANCARIO M JOIN TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C "
                      "ON C.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO"),
              "3|13|DVC|1|DEV-9|46372|120|R|PADARIA PAO DOURADO|1|PADARIA PAO DOURADO");
}

// Through the title settlement form: a gross above the title's is refused
// and the form stays; the save writes the receipt and its link; a change
// writes only the accounts and leaves the totals as they were.
TEST_F(CreditoDetalheAbasTest, BaixarDetalhesAndModificaGoThroughTheTitleSettlementForm) {
    Altera(1, [&] {
        TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
        Detalhe().ComboBox1->SetItemIndex(1);
        Detalhe().edPesquisa->SetText("DP-1001");
        WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] {
            TQuery& q = Detalhe().Q_Titulo;
            EXPECT_EQ(q.FieldByName("VALOR_LIQUIDO").AsFloat(), 1530.99);
            q.FieldByName("VALOR_BRUTO").SetAsFloat(1600);
            titulo.B_Grava->click();
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Total de Valor Bruto maior que Valor do Título!"));
            EXPECT_TRUE(titulo.isVisible());
            q.FieldByName("VALOR_BRUTO").SetAsFloat(1500);
            titulo.B_Grava->click();
            EXPECT_FALSE(titulo.isVisible());
        });
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "789,41");
        WhileShown(titulo, [&] { Detalhe().b_modifica->Click(); return 0; }, [&] {
            EXPECT_TRUE(titulo.DBEdit1->isReadOnly());
            // A number no account has reads as an inactive account.
            Detalhe().Q_Titulo.FieldByName("CONTA_CA1").SetAsFloat(99);
            titulo.B_Grava->click();
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("A conta acréscimo 1 não está ativa !"));
            EXPECT_TRUE(titulo.isVisible());
            Detalhe().Q_Titulo.FieldByName("CONTA_CA1").SetAsFloat(3101);
            titulo.B_Grava->click();
            EXPECT_FALSE(titulo.isVisible());
        });
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "789,41");
        Sai();
    });
    EXPECT_EQ(Recebimentos(), "101|1001|1|2|46372|1500|1530.99|30|0.99|0|0|2|2|-|-|1|1|1");
    EXPECT_EQ(Vinculos(), "101|1|101");
}

// Cheque 502 (180,00) settled at once against credit 1: a refused link,
// a movement date the user will not correct and an excess over the
// credit leave nothing written.
TEST_F(CreditoDetalheAbasTest, BaixarAChequeWritesTheSettlementAndItsLinkOrNothing) {
    host->Exec("CREATE TRIGGER TORVA_FIN.VINCULO_RECUSADO BEFORE INSERT ON CREDITO_IDENTIFICADO_CHEQUE "
               "BEGIN SELECT RAISE(ABORT, 'ORA-02291: integrity constraint violated'); END");
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
        const auto baixa = [&] {
            Detalhe().ePesqCheque->SetText("502");
            Detalhe().b_baixarCh->Click();
        };
        EXPECT_THROW(baixa(), EDatabaseError);
        EXPECT_EQ(ChequesEVinculos(), " / ");
        EXPECT_EQ(Detalhe().Q_Cheque.RecordCount(), 0);
        host->Exec("DROP TRIGGER TORVA_FIN.VINCULO_RECUSADO");
        // The cheque moved on 17/12/2026, after the identification date.
        host->Exec("INSERT INTO TORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, DATA) "
                   "VALUES (2, 502, 46373)");
        ui.Script().Answer(mrNo);
        baixa();
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Data do movimento inválida. Baixa não efetuada."));
        EXPECT_EQ(ChequesEVinculos(), " / ");
        EXPECT_EQ(Detalhe().Q_Cheque.RecordCount(), 0);
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.320,40");
        host->Exec("DELETE FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 2");
        // 180,00 would exceed the credit once 2.200,00 of it are returned.
        Vincula({}, 0, 2200);
        EXPECT_THROW(baixa(), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções "
                                                                   "Créditos) ultrapassam o valor do crédito!"));
        EXPECT_EQ(ChequesEVinculos(), " / ");
        EXPECT_EQ(Detalhe().Q_Cheque.RecordCount(), 0);
        Desvincula();
        baixa();
        EXPECT_EQ(Detalhe().Q_Cheque.RecordCount(), 1);
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.140,40");
        EXPECT_EQ(Detalhe().ePesqCheque->Text(), "");
        Sai();
    });
    // The refused link had taken key 101: a sequence does not roll back.
    EXPECT_EQ(ChequesEVinculos(), "502|2|1|46372|180|180|0|- / 102|1|1|502");
}

// Through the cheque settlement form: a discount with its account, then a
// change of the account only, then the settlement removed with its link.
TEST_F(CreditoDetalheAbasTest, AChequeSettledInDetailIsChangedThenRemovedWithItsLink) {
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
        TF_Identificacao_Credito_Cheque& cheque = *F_Identificacao_Credito_Cheque;
        TQuery& q = Detalhe().Q_Cheque;
        Detalhe().ePesqCheque->SetText("502");
        WhileShown(cheque, [&] { Detalhe().b_baixardetalheCh->Click(); return 0; }, [&] {
            EXPECT_FALSE(cheque.DBEdit1->isReadOnly());
            q.FieldByName("DESCONTO1").SetAsFloat(10);
            q.FieldByName("CONTA_CD1").SetAsFloat(4101);
            cheque.B_Grava->click();
            EXPECT_FALSE(cheque.isVisible()) << ui.Script().Messages().join('\n').toStdString();
        });
        EXPECT_EQ(ChequesEVinculos(), "502|2|1|46372|180|170|10|5 / 101|1|1|502");
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.150,40");
        WhileShown(cheque, [&] { Detalhe().gCheque->OnDblClick(nullptr); return 0; }, [&] {
            EXPECT_TRUE(cheque.DBEdit1->isReadOnly());
            q.FieldByName("VALOR_LIQUIDO").SetAsFloat(100);  // the amounts stay as written
            q.FieldByName("CONTA_CD1").SetAsFloat(3102);
            cheque.B_Grava->click();
            EXPECT_FALSE(cheque.isVisible()) << ui.Script().Messages().join('\n').toStdString();
        });
        EXPECT_EQ(ChequesEVinculos(), "502|2|1|46372|180|170|10|3 / 101|1|1|502");
        ui.Script().Answer(mrNo);
        Detalhe().b_ExcluiCh->Click();
        EXPECT_EQ(q.RecordCount(), 1);
        ui.Script().Answer(mrYes);
        Detalhe().MenuItem4->OnClick(nullptr);
        EXPECT_EQ(ui.Script().Messages().last(), "Deseja excluir registro?");
        EXPECT_EQ(q.RecordCount(), 0);
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.320,40");
        EXPECT_TRUE(Detalhe().B_Sair->isEnabled());
        Sai();
    });
    EXPECT_EQ(ChequesEVinculos(), " / ");
}

// A return added through the return form, its account and cost object
// picked in the searches, saved whole or not at all, then removed: the
// link goes, the debit stays.
TEST_F(CreditoDetalheAbasTest, AReturnIsAddedThroughItsFormThenRemoved) {
    host->Exec("INSERT INTO TORVA_GER.EMPENHO VALUES (2, 'INATIVO', 0, 1), (31, 'RECEITAS', 1, 1), (3101, 'JUROS', 1, 1)");
    host->Exec("UPDATE TORVA_FIN.CONTA_CORRENTE SET ATIVA = 'N' WHERE NUMERO_CONTA = '55501'");
    TFormPtr<TF_PesquisaGlobal> pesquisa(CreateForm<TF_PesquisaGlobal>());
    F_PesquisaGlobal = pesquisa.get();
    // What the search offers (its first column), then the row picked.
    const auto escolhe = [&](TSpeedButton* botao, const QString& escolha) {
        QStringList oferta;
        WhileModal<TF_PesquisaGlobal>([&] { botao->Click(); return 0; }, [&](TF_PesquisaGlobal& d) {
            d.B_Pesquisa->Click();
            for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) oferta << d.Query->Fields(0).AsString();
            for (d.Query->First(); d.Query->Fields(0).AsString() != escolha;) d.Query->Next();
            d.B_OK->Click();
        });
        return oferta;
    };
    Altera(1, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet4);
        TF_Identificacao_Credito_Detalhe_Devolucao& devolucao = *F_Identificacao_Credito_Detalhe_Devolucao;
        TQuery& q = Detalhe().Q_DevolucaoCredito;
        WhileShown(devolucao, [&] { Detalhe().b_addDevolucao->Click(); return 0; }, [&] {
            q.FieldByName("NUMERO_CONTA").Clear();
            devolucao.DBEdit3Exit(nullptr);
            EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull());
            const QStringList contas = escolhe(devolucao.b_Conta, "98765");
            EXPECT_TRUE(contas.contains("98765") && !contas.contains("55501")) << contas.join(u',').toStdString();
            EXPECT_EQ(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsString() + "|" + q.FieldByName("NOME_BANCO").AsString(), "3|Bradesco");
            // Under a unified chart, only the leaf ledger accounts of the company.
            form->plano_contas_unificado = 1;
            EXPECT_EQ(escolhe(devolucao.b_empenho, "3101"), QStringList{"3101"});
            form->plano_contas_unificado = 0;
            EXPECT_EQ(escolhe(devolucao.b_empenho, "1"), (QStringList{"1", "31", "3101"}));
            EXPECT_EQ(q.FieldByName("DESCRICAO_EMPENHO").AsString(), "ADMINISTRATIVO");
            q.FieldByName("CODIGO_HISTORICO").SetAsFloat(13);
            devolucao.DBEdit5Exit(nullptr);
            q.FieldByName("DOCUMENTO").SetAsString("DEV-7");
            q.FieldByName("DATA").SetAsDateTime(EncodeDate(2026, 12, 16));
            q.FieldByName("VALOR").SetAsFloat(50);
            // The debit refused after its link went in: neither stays, the form waits.
            host->Exec("CREATE TRIGGER TORVA_FIN.DEBITO_RECUSADO BEFORE INSERT ON MOVIMENTO_BANCARIO "
                       "BEGIN SELECT RAISE(ABORT, 'ORA-01400: cannot insert NULL'); END");
            devolucao.B_Grava->click();
            EXPECT_TRUE(devolucao.isVisible());
            EXPECT_TRUE(ui.Script().Messages().last().contains("ORA-01400")) << ui.Script().Messages().last().toStdString();
            EXPECT_EQ(NoBanco("SELECT (SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO) || '|' || "
                              "(SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R')"),
                      "0|0");
            host->Exec("DROP TRIGGER TORVA_FIN.DEBITO_RECUSADO");
            devolucao.B_Grava->click();
            EXPECT_FALSE(devolucao.isVisible()) << ui.Script().Messages().join('\n').toStdString();
        });
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.270,40");
        ui.Script().Answer(mrYes);
        Detalhe().b_delDevolucao->Click();
        EXPECT_EQ(q.RecordCount(), 0);
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "2.320,40");
        Sai();
    });
    F_PesquisaGlobal = nullptr;
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO"), "0");
    EXPECT_EQ(NoBanco("SELECT SEQUENCIAL_CONTA_CORRENTE, CODIGO_HISTORICO, CODIGO_EMPENHO, DOCUMENTO, VALOR, ORIGEM "
                      "FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"),
              "3|13|1|DEV-7|50|R");
}

namespace {

// The title, cheque and client searches of the credit detail at 1024x768:
// every column name whole in its box, a CNPJ typed whole in the search
// box, the amounts of two-decimal columns with them; their pictures saved
// to look at.
TEST_F(CreditoDetalheAbasTest, TheSearchesShowEveryColumnNameACnpjAndTheAmountsWhole) {
    TFormPtr<TF_PesquisaGlobal2> pesquisa(CreateForm<TF_PesquisaGlobal2>());
    F_PesquisaGlobal2 = pesquisa.get();
    const struct {
        TSpeedButton* TF_Identificacao_Credito_Detalhe::*botao;
        const char *nome, *valor;  // the picture; an amount the search shows
        int colunaValor;           // -1: none
    } pesquisas[] = {{&TF_Identificacao_Credito_Detalhe::b_titulos, "Titulos", "1.500,00", 4},
                     {&TF_Identificacao_Credito_Detalhe::b_Cheque, "Cheques", "180,00", 7},
                     {&TF_Identificacao_Credito_Detalhe::b_PesquisaCliente, "Clientes", nullptr, -1}};
    Altera(1, [&] {
        for (const auto& p : pesquisas) {
            SCOPED_TRACE(p.nome);
            WhileModal<TF_PesquisaGlobal2>([&] { (Detalhe().*p.botao)->Click(); return 0; }, [&](TF_PesquisaGlobal2& d) {
                const QString cnpj = QStringLiteral("12.345.678/0001-95");
                d.Word_Search->selectAll();  // the dialog keeps the last search's text
                QTest::keyClicks(d.Word_Search, cnpj);
                for (int i = 0; i < d.ComboBox1->count(); ++i)
                    EXPECT_GE(d.ComboBox1->width(), d.ComboBox1->fontMetrics().horizontalAdvance(d.ComboBox1->itemText(i)) + 20)
                        << d.ComboBox1->itemText(i).toStdString();
                EXPECT_GE(d.Word_Search->width(), d.Word_Search->fontMetrics().horizontalAdvance(cnpj) + 8);
                EXPECT_LE(d.frameGeometry().width(), d.screen()->availableGeometry().width());
                if (p.colunaValor >= 0) {
                    const QAbstractItemModel& linhas = *d.findChild<QTableView*>()->model();
                    QStringList valores;
                    for (int r = 0; r < linhas.rowCount(); ++r) valores << linhas.index(r, p.colunaValor).data().toString();
                    EXPECT_TRUE(valores.contains(QString::fromLatin1(p.valor))) << valores.join(u' ').toStdString();
                    for (const QString& v : valores) EXPECT_TRUE(QRegularExpression(QStringLiteral(",\\d\\d$")).match(v).hasMatch()) << v.toStdString();
                }
                EXPECT_TRUE(d.grab().save(TestImagePath(QStringLiteral("F_PesquisaGlobal2_%1.png").arg(p.nome))));
                d.B_Cancela->Click();
            });
        }
    });
}

}  // namespace
