// The credit list and the credit form's frame.

#include "CreditoFormTest.h"
#include "exports/exports.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_FiltroGlobal.h"
#include "identificacao_credito/U_DataMovimentoCheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Cheque_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "identificacao_credito/U_Rel_Identificacao_credito.h"
#include "support/Captions.h"
#include "support/Mnemonics.h"
#include "support/NaTela.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QTableView>
#include <sqlite3.h>

namespace {

// A change of the linked titles and the customer, and whether the save takes it.
struct TCasoRede {
    int titulo1, titulo2;
    const char* cliente;
    bool aceito;
};

class IdentificacaoCreditoTest : public CreditoFormTest {
protected:
    // The linked titles must be of the typed customer or its network, and all
    // of the first title's network; a refusal clears the customer, edit too.
    void ConfereRede(std::initializer_list<TCasoRede> casos) {
        const QString rede = QString::fromUtf8(
            "Atenção! Operação não permitida! Os Títulos vinculados não pertencem ao mesmo Cliente ou a mesma Rede do Cliente "
            "da Identificação de Crédito! Por favor, efetue a correção para prosseguir!");
        Abre(true, true, false);
        for (const TCasoRede& c : casos) {
            Desvincula();
            Vincula({{c.titulo1, 1000}, {c.titulo2, 1320.40}});
            if (!c.aceito) ui.Script().Answer(mrNo);  // the refused change is dropped on leaving
            const qsizetype antes = ui.Script().Messages().size();
            Altera(1, [&] {
                Detalhe().QuorvelDBRadioGroup1->findChildren<QRadioButton*>()[1]->click();
                Detalhe().DbCliente->setFocus();
                QTest::keyClicks(Detalhe().DbCliente, c.cliente);
                QTest::mouseClick(Detalhe().B_Grava, Qt::LeftButton);
                EXPECT_EQ(Detalhe().isVisible(), !c.aceito) << c.titulo1 << c.titulo2;
                if (c.aceito) return;
                EXPECT_EQ(ui.Script().Messages().value(antes), rede);
                EXPECT_TRUE(Q().FieldByName("CODIGO_CLIENTE").IsNull());
                EXPECT_EQ(Detalhe().DbCliente->text(), "");
                Detalhe().B_Sair->click();
            });
            EXPECT_EQ(Credito(1, "TIPO, IFNULL(CODIGO_CLIENTE, '-')"), c.aceito ? QString("A|") + (*c.cliente ? c.cliente : "-") : "I|-")
                << c.titulo1 << c.titulo2;
            host->Exec("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET TIPO = 'I', CODIGO_CLIENTE = NULL, DATA_ALTERACAO_TIPO = NULL "
                       "WHERE ID_CREDITO_INDEFINIDO = 1");
            EXPECT_EQ(ui.Script().Messages().size() - antes, c.aceito ? 0 : c.titulo1 == c.titulo2 ? 2 : 3) << c.titulo1 << c.titulo2;
            if (!c.aceito) EXPECT_EQ(ui.Script().Messages().last(), "Dados alterados. Deseja gravar o registro?");
        }
    }
};

class IdentificacaoCreditoExportTest : public HostDbTest {
protected:
    ScriptedUi ui;
};

// A list whose making fails on the database (the host's database lacks a
// package function) is never shown: the error reaches the host, told by
// nobody else, and the half-made form is gone.
TEST_F(IdentificacaoCreditoExportTest, ADatabaseErrorAsTheListIsMadeReachesTheHostAloneAndLeavesNoForm) {
    sqlite3_create_function(host->Handle(), "TORVA$PERMISSAO_EMPRESA", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    for (const std::uintptr_t modal : {0u, 1u}) {
        try {
            Ex_F_Identificacao_Credito(nullptr, modal);
            ADD_FAILURE() << "no error, modal " << modal;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains("PERMISSAO_EMPRESA")) << e.Message().toStdString();
        }
        for (const QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), "F_Identificacao_Credito") << "modal " << modal;
    }
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

TEST_F(IdentificacaoCreditoTest, EachTickOfTheStateBoxesListsItsStatesWithTheirPendingValues) {
    EXPECT_EQ(Linhas({"ID_CREDITO_INDEFINIDO"}), "4");  // at show: today's pending credits of every account
    const std::tuple<bool, bool, bool, const char*> casos[] = {
        {true, false, false, "1|PENDENTE|2.320,40;4|PENDENTE|150,00"},
        {false, true, false, "2|IDENTIFICADO|0,00"},
        {false, false, true, "3|ESTORNADO|45,00"},
        {true, true, false, "1|PENDENTE|2.320,40;2|IDENTIFICADO|0,00;4|PENDENTE|150,00"},
        {true, false, true, "1|PENDENTE|2.320,40;3|ESTORNADO|45,00;4|PENDENTE|150,00"},
        {false, true, true, "2|IDENTIFICADO|0,00;3|ESTORNADO|45,00"},
        {true, true, true, "1|PENDENTE|2.320,40;2|IDENTIFICADO|0,00;3|ESTORNADO|45,00;4|PENDENTE|150,00"},
    };
    for (const auto& [p, i, e, esperado] : casos) {
        Abre(p, i, e);
        EXPECT_EQ(Linhas({"ID_CREDITO_INDEFINIDO", "SITUACAO", "VL_PENDENTE"}), esperado) << p << i << e;
    }
    // Colours by state.
    EXPECT_EQ(form->CorDaLinha(1), QColor(Qt::red));
    EXPECT_EQ(form->CorDaLinha(2), QColor(Qt::blue));
    EXPECT_EQ(form->CorDaLinha(3), QColor(64, 64, 64));
    // The selected cell of the focused grid is white.
    QTableView& grade = *form->DBGrid1->View();
    ShowActive(*form);
    grade.setFocus();
    const QModelIndex atual = grade.currentIndex();
    EXPECT_EQ(grade.model()->data(atual, Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(grade.model()->data(atual.siblingAtColumn(atual.column() + 1), Qt::ForegroundRole).value<QColor>(),
              form->CorDaLinha(atual.row() + 1));

    // Clearing the last ticked box ticks another.
    form->CheckBox1->SetChecked(false);
    form->CheckBox2->SetChecked(false);
    form->CheckBox3->SetChecked(false);
    form->CliqueCheck(form->CheckBox1);
    EXPECT_TRUE(form->CheckBox2->Checked());
    form->CheckBox2->SetChecked(false);
    form->CliqueCheck(form->CheckBox3);
    EXPECT_TRUE(form->CheckBox1->Checked());

    EXPECT_THROW(Abre(true, false, false, "00000"), EAbort);
    EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Número de Conta Corrente Inválido !"));
    EXPECT_EQ(form->sequencial_conta_corrente, -1);
}

// The pending credits have no settlement when listed: the row a settlement
// refreshes shows its sums formatted as the others.
TEST_F(IdentificacaoCreditoTest, TheRowASettlementRefreshesKeepsTheAmountsFormat) {
    Abre(true, false, false);
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
    Vincula({{1001, 1530.50}});
    form->AtualizaValueFields("ID_CREDITO_INDEFINIDO");
    const QAbstractItemModel& grade = *form->DBGrid1->View()->model();
    QStringList celulas;
    for (int c = grade.columnCount() - 3; c < grade.columnCount(); ++c) celulas << grade.index(Q().RecNo() - 1, c).data().toString();
    EXPECT_EQ(celulas.join(u'|'), "|1.530,50|789,90");
}

TEST_F(IdentificacaoCreditoTest, AReversalAndItsUndoFollowTheStateTheDatabaseHoldsWhenClicked) {
    Abre(true, true, true);
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {4}));
    EXPECT_FALSE(form->bEstornar->isEnabled());  // a cheque is linked
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {3}));
    EXPECT_EQ(form->bEstornar->Caption(), "Desfazer Estorno");
    form->bEstornar->Click();
    EXPECT_EQ(NoBanco("SELECT IFNULL(USUARIO_ESTORNO, '-') FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 3"), "-");

    // What another clerk did to credit 1 since the list was read, and its undoing.
    const std::pair<const char*, const char*> meanwhile[] = {
        {"UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = 46372 WHERE ID_CREDITO_INDEFINIDO = 1",
         "UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = NULL WHERE ID_CREDITO_INDEFINIDO = 1"},
        {"INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE (ID_CREDITO_IDENTIFICADO_CHEQUE, ID_CREDITO_INDEFINIDO,"
         " SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE) VALUES (901, 1, 1, 502)",
         "DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_IDENTIFICADO_CHEQUE = 901"},
    };
    for (const auto& [feito, desfeito] : meanwhile) {
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        ASSERT_TRUE(form->bEstornar->isEnabled()) << feito;
        host->Exec(feito);
        EXPECT_THROW(form->bEstornar->Click(), EAbort) << feito;
        EXPECT_TRUE(ui.Script().Messages().last().contains("não pode mais ser estornado")) << feito;
        EXPECT_EQ(NoBanco("SELECT IFNULL(USUARIO_ESTORNO, '-') FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 1"),
                  "-");
        host->Exec(desfeito);
        form->b_executa->Click();
    }
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
    form->bEstornar->Click();
    EXPECT_EQ(NoBanco("SELECT USUARIO_ESTORNO, DATA_ESTORNO FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 1"),
              "TORVA|46372.5");
}

// A new credit through the credit form, with the history's checks.
TEST_F(IdentificacaoCreditoTest, ANewCreditIsCheckedSavedWithItsMovementAndRefreshed) {
    Abre(true, false, false);
    TF_Identificacao_Credito_Detalhe& detalhe = *F_Identificacao_Credito_Detalhe;
    const std::pair<int, const char*> recusados[] = {
        {11, "gerar crédito indefinido"}, {12, "transferencia"}, {13, "Histórico Bancário do tipo \"DÉBITO\""}};
    WhileShown(detalhe, [&] { form->B_NovoClick(nullptr); return 0; }, [&] {
        EXPECT_EQ(Q().State(), TDataSetState::dsInsert);
        EXPECT_EQ(Q().FieldByName("ID_CREDITO_INDEFINIDO").AsString(), "101");
        EXPECT_EQ(Q().FieldByName("TIPO").AsString(), "I");
        EXPECT_EQ(Q().FieldByName("DATA").AsDateTime(), EncodeDate(2026, 12, 16));
        EXPECT_FALSE(detalhe.pnlCliente->isVisible());
        Q().FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(2);
        Q().FieldByName("DOCUMENTO").SetAsString("DOC-77");
        Q().FieldByName("VALOR").SetAsFloat(100);
        for (const auto& [historico, mensagem] : recusados) {
            Q().FieldByName("CODIGO_HISTORICO").SetAsFloat(historico);
            Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
            detalhe.B_Grava->click();
            EXPECT_TRUE(ui.Script().Messages().last().contains(QString::fromUtf8(mensagem))) << historico;
            EXPECT_TRUE(detalhe.isVisible());
        }
        Q().FieldByName("CODIGO_HISTORICO").SetAsFloat(10);
        Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("DVC");
        detalhe.B_Grava->click();
        EXPECT_TRUE(ui.Script().Messages().last().contains(QString::fromUtf8("espécie do tipo \"DÉBITO\"")));
        Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
        detalhe.B_Grava->click();
        EXPECT_FALSE(detalhe.isVisible());
    });
    EXPECT_EQ(NoBanco("SELECT C.ORIGEM, C.TIPO_CRIACAO, M.SEQUENCIAL_CONTA_CORRENTE, M.DATA, M.DOCUMENTO, M.VALOR "
                      "FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
                      "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE C.ID_CREDITO_INDEFINIDO = 101"),
              "M|I|3|46372|DOC-77|100");
    EXPECT_EQ(Q().FieldByName("SITUACAO").AsString(), "PENDENTE");
    EXPECT_EQ(Q().FieldByName("VL_PENDENTE").AsString(), "100");
    EXPECT_FALSE(Q().UpdatesPending());
}

// A new credit as a clerk fills it with the mouse and the keys: 150 typed
// after a click at the end of its "0,00" takes its place; its date cleared
// stops the save, and a whole date typed after a click on the month
// replaces it.
TEST_F(IdentificacaoCreditoTest, ANewCreditTakesTheFigureTypedOverItsZeroAndNeedsItsDate) {
    Abre(true, false, false);
    const auto clica = [](QWidget* caixa, int x) { QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(x, caixa->height() / 2)); };
    WhileShown(Detalhe(), [&] { form->B_NovoClick(nullptr); return 0; }, [&] {
        Q().FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(2);
        Q().FieldByName("CODIGO_HISTORICO").SetAsFloat(10);
        Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
        TDBEdit* valor = Detalhe().DBEdit8;
        EXPECT_EQ(valor->text(), "0,00");
        clica(valor, valor->width() - 4);
        QTest::keyClicks(valor, "150");
        TDBDateTimeEdit* data = Detalhe().QuorvelDBDateTimeEdit3;
        clica(data, 4);
        EXPECT_EQ(Q().FieldByName("VALOR").AsFloat(), 150);
        data->selectAll();
        QTest::keyClick(data, Qt::Key_Delete);
        Detalhe().B_Grava->click();
        EXPECT_TRUE(Detalhe().isVisible());
        EXPECT_EQ(Detalhe().ActiveControl(), data);
        EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO > 100"), "0");
        data->SetDate(EncodeDate(2026, 12, 16));
        clica(data, 4 + data->fontMetrics().horizontalAdvance(QStringLiteral("16/1")));
        QTest::keyClicks(data, "01122026");
        Detalhe().B_Grava->click();
        EXPECT_FALSE(Detalhe().isVisible());
    });
    EXPECT_EQ(ui.Script().Messages(), QStringList{QString::fromUtf8("Informe a data: digite o dia, o mês e o ano (dd/mm/aaaa).")});
    EXPECT_EQ(NoBanco("SELECT C.VALOR, M.DATA, M.VALOR FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
                      "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE C.ID_CREDITO_INDEFINIDO > 100"),
              QStringLiteral("150|%1|150").arg(EncodeDate(2026, 12, 1)));
}

// A new credit's value and date as a clerk types them, pressing "Grava": a
// value below zero, of nothing or beyond the column, a date that is none
// or half typed, is refused with its message, the focus kept on its box,
// and nothing is written; more than two decimals are saved as shown.
TEST_F(IdentificacaoCreditoTest, ANewCreditsBadValueOrDateIsRefusedAndExtraDecimalsAreSavedAsShown) {
    const struct {
        const char *valor, *data;
        const char* mensagem;  // empty: saved
    } casos[] = {
        {"-100", "", "O valor digitado não pode ser negativo, favor corrigir."},
        {"0", "", "O valor digitado não pode ser zero, favor corrigir."},
        {"1e15", "", "\"1e15\" não é um valor. Digite o valor como 1.500,00."},
        {"10.000.000.000.000,00", "", "O valor digitado não cabe em 13 dígitos e 2 decimais, favor corrigir."},
        {"100", "31022026", "\"31/02/2026\" não é uma data válida"},
        {"100", "1612", "\"16/12/____\" não é uma data válida"},
        {"10,555", "17122026", ""},
    };
    Abre(true, false, false);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor + std::string(" ") + c.data);
        const qsizetype antes = ui.Script().Messages().size();
        WhileShown(Detalhe(), [&] { form->B_NovoClick(nullptr); return 0; }, [&] {
            Q().FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(2);
            Q().FieldByName("CODIGO_HISTORICO").SetAsFloat(10);
            Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
            Detalhe().DBEdit8->setFocus();
            Detalhe().DBEdit8->selectAll();
            QTest::keyClicks(Detalhe().DBEdit8, QString::fromLatin1(c.valor));
            QWidget* recusado = Detalhe().DBEdit8;
            if (*c.data) {
                recusado = Detalhe().QuorvelDBDateTimeEdit3;
                recusado->setFocus();
                Detalhe().QuorvelDBDateTimeEdit3->selectAll();
                QTest::keyClicks(recusado, QString::fromLatin1(c.data));
            }
            Detalhe().B_Grava->click();
            if (!*c.mensagem) return;
            EXPECT_TRUE(Detalhe().isVisible());
            EXPECT_EQ(Detalhe().ActiveControl(), recusado);
            ui.Script().Answer(mrNo);  // leaving: do not save
            Detalhe().B_Sair->click();
            EXPECT_FALSE(Detalhe().isVisible());
        });
        const QStringList mensagens = ui.Script().Messages().mid(antes);
        if (*c.mensagem) {
            ASSERT_FALSE(mensagens.isEmpty());
            EXPECT_TRUE(mensagens.last().contains("Dados alterados")) << mensagens.join('\n').toStdString();
            EXPECT_TRUE(mensagens.filter(QString::fromUtf8(c.mensagem)).size() >= 1) << mensagens.join('\n').toStdString();
        } else {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
        }
    }
    EXPECT_EQ(NoBanco("SELECT C.VALOR, M.DATA, M.VALOR FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
                      "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE C.ID_CREDITO_INDEFINIDO > 100"),
              "10.56|46373|10.56");
}

// The linked total against the value at the cent: a date once they agree
// (or a whole-credit return exists), kept while they still do, cleared
// when they no longer do. Saving closes the form without asking anything.
TEST_F(IdentificacaoCreditoTest, TheIdentificationDateFollowsTheLinkedTotalAtTheCent) {
    struct Caso {
        std::initializer_list<std::pair<int, double>> titulos;
        double cheque, devolucao;
        const char *antes, *depois, *pendente;
        bool devolvido = false;
    };
    const Caso casos[] = {
        {{{1001, 1500}, {1002, 820.40}}, 0, 0, "NULL", "46372", "0,00"},
        {{{1001, 1500}, {1002, 820.399}}, 0, 0, "NULL", "46372", "0,00"},  // 2.320,40 both
        {{{1001, 1500}}, 570.40, 250, "NULL", "46372", "0,00"},
        {{{1001, 1500}}, 570.40, 250, "46300", "46300", "0,00"},  // a date already set stays
        {{{1001, 1500}}, 570.40, 0, "46300", "NULL", "250,00"},
        {{{1001, 1500}, {1002, 820.39}}, 0, 0, "NULL", "NULL", "0,01"},
        {{}, 0, 0, "NULL", "46372", "2.320,40", true},
    };
    Abre(true, true, false);
    for (const Caso& c : casos) {
        Desvincula();
        Vincula(c.titulos, c.cheque, c.devolucao);
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = %1, "
                                  "SEQUENCIAL_MOVIMENTO_DEVOLUCAO = %2 WHERE ID_CREDITO_INDEFINIDO = 1")
                       .arg(QLatin1String(c.antes), c.devolvido ? "4" : "NULL"));
        QString pendente;
        Altera(1, [&] {
            pendente = Detalhe().lValorPendente->Caption();
            Detalhe().B_Grava->click();
            EXPECT_FALSE(Detalhe().isVisible());
        });
        EXPECT_EQ(pendente, c.pendente) << c.depois;
        EXPECT_EQ(Credito(1, "IFNULL(DATA_IDENTIFICACAO, 'NULL')"), c.depois) << c.pendente;
        EXPECT_EQ(Q().FieldByName("SITUACAO").AsString(), QString(c.depois) == "NULL" ? "PENDENTE" : "IDENTIFICADO");
    }
    EXPECT_TRUE(ui.Script().Messages().isEmpty()) << ui.Script().Messages().join('\n').toStdString();
}

// 1,10 + 2,20 is 3,3000000000000003 in floating point: no excess of 3,30.
TEST_F(IdentificacaoCreditoTest, ACreditIdentifiedToTheCentByTitlesWhoseFloatSumIsAboveItSaves) {
    host->Exec("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET VALOR = 3.30 WHERE ID_CREDITO_INDEFINIDO = 1");
    Vincula({{1001, 1.10}, {1002, 2.20}});
    Abre(true, true, false);
    Altera(1, [&] {
        EXPECT_FALSE(Detalhe().VerificaTotalCredito(0));
        Detalhe().B_Grava->click();
        EXPECT_FALSE(Detalhe().isVisible());
    });
    EXPECT_EQ(Credito(1, "IFNULL(DATA_IDENTIFICACAO, 'NULL')"), "46372");
    EXPECT_TRUE(ui.Script().Messages().isEmpty()) << ui.Script().Messages().join('\n').toStdString();
}

// A total above the value only in the 16th significant digit is no excess.
TEST_F(IdentificacaoCreditoTest, AnExcessOfTheLinkedTotalRefusesTheSaveAndTheClose) {
    Vincula({{1001, 1500}, {1002, 820.40}});
    Abre(true, true, false);
    Altera(1, [&] {
        const std::tuple<double, bool, const char*> casos[] = {
            {0, false, "0,00"}, {1e-13, false, "0,00"}, {0.01, true, "-0,01"}, {-0.01, false, "0,01"}};
        for (const auto& [acrescimo, excede, pendente] : casos) {
            EXPECT_EQ(Detalhe().VerificaTotalCredito(acrescimo), excede) << acrescimo;
            EXPECT_EQ(Detalhe().lValorPendente->Caption(), pendente) << acrescimo;
        }
        host->Exec("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_LIQUIDO = 820.41 WHERE ID_RECEBIMENTO_TITULO = 202");
        Detalhe().B_Grava->click();
        EXPECT_TRUE(Detalhe().isVisible());
        Detalhe().Close();
        EXPECT_TRUE(Detalhe().isVisible());
        EXPECT_EQ(Detalhe().lValorPendente->Caption(), "-0,01");
        host->Exec("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_LIQUIDO = 820.40 WHERE ID_RECEBIMENTO_TITULO = 202");
    });
    const QString excesso = QString::fromUtf8(
        "ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) ultrapassam o valor do crédito!");
    EXPECT_EQ(ui.Script().Messages(), QStringList(3, excesso));
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);
}

// Titles: 1001 of 20, 1002 of 21 (one network), 1003 of 22, 1004 of 23 (no root).
TEST_F(IdentificacaoCreditoTest, TheLinkedTitlesMustBeOfTheCustomersNetwork) {
    ConfereRede({{1001, 1002, "21", true}, {1001, 1002, "", true}, {1001, 1003, "22", false},
                        {1004, 1001, "23", false}, {1003, 1003, "20", false}, {1004, 1004, "23", true}});
}

// The roots of CNPJs of letters and digits make a network as numeric ones do.
TEST_F(IdentificacaoCreditoTest, AlphanumericRootsMakeANetwork) {
    host->Exec("UPDATE TORVA_FIN.CLIENTE SET CGC_MATRIZ = '12ABC345' WHERE CODIGO_CLIENTE IN (20, 21)");
    host->Exec("UPDATE TORVA_FIN.CLIENTE SET CGC_MATRIZ = '12ABC346' WHERE CODIGO_CLIENTE = 22");
    ConfereRede({{1001, 1002, "21", true}, {1001, 1003, "22", false}});
}

// A whole-credit return gets one debit movement of the whole value on its
// first save; the refresh after it makes no second one. A movement that
// cannot be written refuses the save and leaves the row without a key.
TEST_F(IdentificacaoCreditoTest, AWholeCreditReturnGetsOneDebitMovement) {
    const QString falhou = QString::fromUtf8(
        "Não foi possível gerar o movimento bancário da devolução, verifique se todos os campos estão preenchidos!");
    Abre(true, true, false);
    for (const char* data : {"NULL", "46372.6"}) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET TIPO = 'V', DATA_ALTERACAO_TIPO = 46372, "
                                  "HISTORICO_BANCARIO_DEVOLUCAO = 13, ESPECIE_MOVIMENTO_DEVOLUCAO = 'DVC', "
                                  "DOCUMENTO_DEVOLUCAO = 'DEV-1', DATA_DEVOLUCAO = %1 WHERE ID_CREDITO_INDEFINIDO = 1")
                       .arg(QLatin1String(data)));
        const bool aceito = QString(data) != "NULL";
        b_executa();
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        WhileShown(Detalhe(), [&] { form->B_Altera->Click(); return 0; }, [&] {
            Detalhe().B_Grava->click();
            EXPECT_EQ(Detalhe().isVisible(), !aceito);
            if (aceito) return;
            EXPECT_EQ(ui.Script().Messages().last(), falhou);
            EXPECT_TRUE(Q().FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").IsNull());
            ui.Script().Answer(mrNo);
        });
    }
    EXPECT_EQ(NoBanco("SELECT COUNT(*), MAX(M.VALOR), MAX(M.ORIGEM), MAX(M.DATA), MAX(M.COMPLEMENTO), MAX(M.CODIGO_EMPENHO) "
                      "FROM TORVA_FIN.MOVIMENTO_BANCARIO M JOIN TORVA_FIN.CREDITO_INDEFINIDO C "
                      "ON C.SEQUENCIAL_MOVIMENTO_DEVOLUCAO = M.SEQUENCIAL_MOVIMENTO_BANCARIO"),
              QString::fromUtf8("1|2320.4|B|46372|Crédito Indevido|1"));
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'B'"), "1");
    EXPECT_EQ(Credito(1, "DATA_IDENTIFICACAO"), "46372");  // the return identifies it
}

// Without the update and delete rights: "Visualiza", no delete of a
// credit entered by hand, and the credit form read only.
TEST_F(IdentificacaoCreditoTest, TheSessionsRightsGovernTheListAndTheCreditForm) {
    host->Exec("INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, "
               "CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA) "
               "VALUES (50, 3, 46371, 10, 'CRE', 'MAN-50', 80, 'M', 1)");
    host->Exec("INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
               "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO) VALUES (50, 50, 2, 80, 'M', 'I')");
    for (const int negado : {0, 1}) {
        host->Session().noUpdate = negado;
        host->Session().noDelete = negado;
        form->hide();
        form->Show();  // the rights are read at show
        Abre(true, true, false);
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {50}));
        EXPECT_EQ(form->B_Altera->Caption(), negado ? "&Visualiza" : "&Altera");
        EXPECT_EQ(form->B_Exclui->isEnabled(), !negado);
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        EXPECT_FALSE(form->B_Exclui->isEnabled());  // not entered by hand
        Altera(50, [&] {
            EXPECT_EQ(Detalhe().B_Grava->isEnabled(), !negado);
            Detalhe().B_Sair->click();
            EXPECT_FALSE(Detalhe().isVisible());
        });
    }
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

// Undoing a title's identification asks first; then the title leaves the
// grid and the pending value and identification date follow.
TEST_F(IdentificacaoCreditoTest, ExcluiUndoesALinkedTitleAfterItsQuestion) {
    Abre(true, true, false);
    Altera(2, [&] {
        EXPECT_FALSE(Detalhe().b_baixar->isEnabled());
        Detalhe().edPesquisa->setText("1005");
        EXPECT_TRUE(Detalhe().b_baixar->isEnabled() && Detalhe().b_baixardetalhe->isEnabled());
        for (const int resposta : {mrNo, mrYes}) {
            ui.Script().Answer(resposta);
            Detalhe().b_exclui->Click();
            EXPECT_EQ(Detalhe().Q_Titulo.RecordCount(), resposta == mrNo ? 1 : 0);
            EXPECT_EQ(Detalhe().lValorPendente->Caption(), resposta == mrNo ? "0,00" : "600,00");
        }
        ui.Script().Answer(mrNo);  // the row's date changed in place; the database has it already
        Detalhe().B_Sair->click();
    });
    EXPECT_EQ(ui.Script().Messages(), (QStringList{"Deseja realmente excluir este registro?", "Deseja realmente excluir este registro?",
                                                   "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 2"), "0");
    EXPECT_EQ(Credito(2, "IFNULL(DATA_IDENTIFICACAO, 'NULL')"), "NULL");
}

// Each form of the credit identification, shown to f in turn.
void CadaFormulario(QWidget* form, TQuery& creditos, const std::function<void(QWidget&)>& f) {
    const TFormPtr<TF_Identificacao_Credito_Por_Titulo> porTitulo(CreateForm<TF_Identificacao_Credito_Por_Titulo>(form));
    const TFormPtr<TF_Rel_Identificacao_credito> relatorio(CreateForm<TF_Rel_Identificacao_credito>(form));
    const TFormPtr<TF_DataMovimentoCheque> data(CreateForm<TF_DataMovimentoCheque>(form, creditos));
    QWidget* const formularios[] = {form,
                                    F_Identificacao_Credito_Detalhe,
                                    F_Identificacao_Credito_Titulo,
                                    F_Identificacao_Credito_Cheque,
                                    F_Identificacao_Credito_Detalhe_Devolucao,
                                    porTitulo.get(),
                                    F_Identificacao_Credito_Por_Titulo_Detalhe,
                                    F_Identificacao_Credito_Por_Cheque_Detalhe,
                                    relatorio.get(),
                                    data.get()};
    for (QWidget* w : formularios) f(*w);
}

// Each form of the credit identification with its mnemonics, page by
// page: no letter reaches two controls shown together.
TEST_F(IdentificacaoCreditoTest, EveryMnemonicIsUniqueOnItsForm) {
    CadaFormulario(form, Q(), [](QWidget& f) {
        const TMnemonicos m = FormMnemonics(f);
        EXPECT_EQ(m.repeats, QStringList()) << m.views.join(u'\n').toStdString();
    });
}

// Each caption of each form, page by page, has the width it needs.
TEST_F(IdentificacaoCreditoTest, NoCaptionIsCutOnItsForm) {
    Abre(true, true, true);
    CadaFormulario(form, Q(), [](QWidget& f) { EXPECT_EQ(CutCaptions(f), QStringList()); });
}

// On a 1024x768 screen each form opens within the screen and keeps its size
// as its pages are shown.
TEST_F(IdentificacaoCreditoTest, EveryFormFitsTheScreenAndKeepsItsSizeOnEachPage) {
    Abre(true, true, true);
    QStringList problemas;
    CadaFormulario(form, Q(), [&](QWidget& f) { problemas << ForaDaTela(f); });
    EXPECT_EQ(problemas, QStringList()) << problemas.join(u'\n').toStdString();
}

// The list's filter offers its columns by the grid's captions, each whole; a
// value typed for one and the ordering chosen by caption go to its field.
TEST_F(IdentificacaoCreditoTest, TheFilterOffersTheColumnsByTheGridsCaptionsWhole) {
    Abre(true, true, false);
    ASSERT_GT(Q().RecordCount(), 1);
    Q().First();
    const QString documento = Q().FieldByName("DOCUMENTO").AsString();
    const auto valores = [&](bool todos) {
        std::vector<double> v;
        for (Q().First(); !Q().Eof(); Q().Next())
            if (todos || Q().FieldByName("DOCUMENTO").AsString() == documento) v.push_back(Q().FieldByName("VALOR").AsFloat());
        return v;
    };
    std::vector<double> esperados = valores(false);
    std::sort(esperados.rbegin(), esperados.rend());
    const QStringList legendas = {"Cliente", "Conta", "Data", QString::fromUtf8("Data Identificação"), "Documento",
                                  QString::fromUtf8("Histórico"), "Origem", QString::fromUtf8("Razão Social"), "Valor",
                                  "Valor Identificado", "Valor Pendente"};
    const auto clica = [](TListBox& lista, const QString& legenda) {
        QListWidgetItem* item = lista.item(lista.IndexOf(legenda));
        ASSERT_NE(item, nullptr) << legenda.toStdString();
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, lista.visualItemRect(item).center());
    };
    WhileModal<TF_FiltroGlobal>([&] { form->B_Filtro->click(); return 0; }, [&](TF_FiltroGlobal& filtro) {
        EXPECT_EQ(filtro.ListFieldWhere->Items(), legendas);
        EXPECT_EQ(filtro.ListFieldOrder->Items(), legendas);
        EXPECT_TRUE(filtro.grab().save(TestImagePath("F_FiltroGlobal.png")));
        for (TListBox* lista : {filtro.ListFieldWhere, filtro.ListFieldOrder})
            for (const QString& legenda : lista->Items())
                EXPECT_LE(lista->fontMetrics().horizontalAdvance(legenda) + 6, lista->viewport()->width()) << legenda.toStdString();
        clica(*filtro.ListFieldWhere, "Documento");
        ui.Script().AnswerText(documento);
        filtro.SpeedButton3->click();
        EXPECT_TRUE(filtro.MemoWhere->Text().startsWith(" \"DOCUMENTO\" = :Filtro")) << filtro.MemoWhere->Text().toStdString();
        filtro.PageControl1->setCurrentIndex(1);
        clica(*filtro.ListFieldOrder, "Valor");
        filtro.ckDesc->SetChecked(true);
        filtro.B_adiciona->click();
        EXPECT_EQ(filtro.ListFieldOrderSelect->Items(), QStringList{"Valor desc"});
        EXPECT_TRUE(filtro.grab().save(TestImagePath("F_FiltroGlobal-2.png")));
        filtro.B_OK->click();
    });
    EXPECT_EQ(form->ULTIMO_ORDER_BY_Filtro, "\"VALOR desc\"");
    EXPECT_EQ(valores(true), esperados);
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

// Grabs of the list and of the credit form at each of its pages, to look at.
TEST_F(IdentificacaoCreditoTest, EachFormIsGrabbedToPng) {
    Abre(true, true, true);
    const QString lista = TestImagePath("F_Identificacao_Credito.png");
    QCoreApplication::sendPostedEvents();  // laid out as shown: the account's names in full
    ASSERT_TRUE(form->grab().save(lista));
    QStringList pngs{lista};
    Altera(2, [&] {
        TPageControl& abas = *Detalhe().PageControl1;
        for (int i = 0; i < abas.count(); ++i) {
            abas.setCurrentIndex(i);
            QCoreApplication::sendPostedEvents();
            pngs << TestImagePath(QStringLiteral("F_Identificacao_Credito_Detalhe-%1.png").arg(i + 1));
            ASSERT_TRUE(Detalhe().grab().save(pngs.last()));
        }
    });
    for (const QString& png : pngs) EXPECT_FALSE(QImage(png).isNull()) << png.toStdString();
}

}  // namespace

namespace {

// The title and cheque searches of credit 1's detail on the demo's open
// titles and cheques, as the library's frame makes the dialog.
class PesquisaDemoTest : public CreditoFormTest {
protected:
    PesquisaDemoTest() { F_PesquisaGlobal2 = pesquisa.get(); }
    ~PesquisaDemoTest() override { F_PesquisaGlobal2 = nullptr; }

    struct Busca {
        const char *coluna, *operador, *valor;
        QStringList chaves;
    };
    // Each search typed as the clerk types it in the dialog the button opens,
    // in the default case mode: the keys it finds.
    void Pesquisa(TSpeedButton* TF_Identificacao_Credito_Detalhe::*botao, std::initializer_list<Busca> buscas) {
        Altera(1, [&] {
            WhileModal<TF_PesquisaGlobal2>([&] { (Detalhe().*botao)->Click(); return 0; }, [&](TF_PesquisaGlobal2& d) {
                EXPECT_TRUE(d.RadioMaiuscula->Checked());
                for (const Busca& b : buscas) {
                    d.ComboBox1->SetItemIndex(d.ComboBox1->findText(QString::fromUtf8(b.coluna)));
                    d.ComboBox2->SetItemIndex(d.ComboBox2->findText(QString::fromUtf8(b.operador)));
                    d.Word_Search->SetText(QString::fromUtf8(b.valor));
                    d.B_Pesquisa->Click();
                    QStringList chaves;
                    for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) chaves << d.Query->Fields(0).AsString();
                    chaves.sort();
                    EXPECT_EQ(chaves, b.chaves) << b.coluna << ' ' << b.operador << ' ' << b.valor;
                }
            });
            Dispensa();
        });
    }
    void Dispensa() {
        ui.Script().Answer(mrNo);
        Detalhe().B_Sair->click();
    }

    TFormPtr<TF_PesquisaGlobal2> pesquisa{CreateForm<TF_PesquisaGlobal2>()};
};

// Dates and amounts as the clerk sees them, compared as dates and numbers.
TEST_F(PesquisaDemoTest, TheSearchesCompareDatesAndAmountsAsTheClerkWritesThem) {
    Abre(true, false, false);
    Pesquisa(&TF_Identificacao_Credito_Detalhe::b_titulos,
             {
                 {"Data Vencimento", "=", "16/12/2026", {"1002"}},
                 {"Data Vencimento", ">=", "01/02/2027", {"2006", "2008", "2010"}},
                 // The second company's 1201 falls due in December too: it is not the first's to offer.
                 {"Data Vencimento", "Contendo", "/12/2026", {"1001", "1002", "1003", "1004", "2001", "2003", "2004"}},
                 {"Data Vencimento", "Iniciado", "16/12", {"1002"}},
                 {"Valor", "=", "1500,00", {"1001"}},
                 {"Valor", "=", "1.050,00", {"2005", "2006"}},
                 {"Valor", ">=", "1500", {"1001"}},
                 {"Valor", "<", "40", {"2009", "2010"}},
                 {"Número Título", "Iniciado", "dp-100", {"1001", "1002", "1003", "1004"}},
             });
    Pesquisa(&TF_Identificacao_Credito_Detalhe::b_Cheque,
             {
                 {"Data Vencimento", "=", "17/12/2026", {"502"}},
                 {"Data Vencimento", ">", "17/12/2026", {}},
                 {"Valor", "=", "180,00", {"502"}},
                 {"Valor", "<=", "179,99", {}},
             });
}

}  // namespace
