// The credit list and the credit form on the demo's credits of the
// Bradesco account (3), the server's clock on 16/12/2026.

#include "hostsim/DemoData.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QTemporaryDir>

namespace {

class IdentificacaoCreditoTest : public HostDbTest {
protected:
    IdentificacaoCreditoTest() {
        FillDemoData(*host, folder.path());
        SetClock([] { return EncodeDate(2026, 12, 16) + 0.5; });
        form = CreateForm<TF_Identificacao_Credito>();
        form->Show();
    }
    ~IdentificacaoCreditoTest() override {
        form->Free();
        SetClock({});
    }

    TQuery& Q() { return form->Q_Identificao_Credito; }

    // The period of the demo's credits, the account and the state boxes.
    void Abre(bool pendentes, bool identificados, bool estornados, const QString& conta = "98765") {
        form->QuorvelDateTimeEdit1->SetDate(EncodeDate(2026, 12, 14));
        form->Edit2->SetText(conta);
        form->CheckBox1->SetChecked(pendentes);
        form->CheckBox2->SetChecked(identificados);
        form->CheckBox3->SetChecked(estornados);
        form->b_executa->Click();
    }

    QString Linhas(const QStringList& campos) {
        QStringList linhas;
        for (Q().First(); !Q().Eof(); Q().Next()) {
            QStringList l;
            for (const QString& c : campos) l << Q().FieldByName(c).DisplayText();
            linhas << l.join(u'|');
        }
        return linhas.join(u';');
    }

    QString NoBanco(const QString& sql) {
        QString valor = "-";
        host->Query(sql, [&](const QStringList& row) { valor = row.join(u'|'); });
        return valor;
    }

    QTemporaryDir folder;
    ScriptedUi ui;
    TF_Identificacao_Credito* form;
};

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

TEST_F(IdentificacaoCreditoTest, AReversalAndItsUndoFollowTheStateTheDatabaseHoldsWhenClicked) {
    Abre(true, true, true);
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {4}));
    EXPECT_FALSE(form->bEstornar->isEnabled());  // a cheque is linked
    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {3}));
    EXPECT_EQ(form->bEstornar->Caption(), "Desfazer Estorno");
    form->bEstornar->Click();
    EXPECT_EQ(NoBanco("SELECT IFNULL(USUARIO_ESTORNO, '-') FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 3"), "-");

    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
    ASSERT_TRUE(form->bEstornar->isEnabled());
    host->Exec("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = 46372 WHERE ID_CREDITO_INDEFINIDO = 1");
    EXPECT_THROW(form->bEstornar->Click(), EAbort);
    EXPECT_TRUE(ui.Script().Messages().last().contains("não pode mais ser estornado"));
    host->Exec("UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = NULL WHERE ID_CREDITO_INDEFINIDO = 1");
    form->b_executa->Click();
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

}  // namespace
