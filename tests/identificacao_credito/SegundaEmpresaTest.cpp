// The credit forms for each of the demo's companies, the company the
// session's or one picked in the list's company box: the account typed,
// the list, a new credit's movement, and a title settled with the
// company's parameters and ledger accounts.

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"

#include <QTest>

namespace {

struct TEmpresa {
    const char* nome;
    int sessao;
    bool escolhidaNaCaixa;  // picked with the keys in the list's box, the session's the first
    int empresa;
    const char *conta, *contaDaOutra;
    const char* pendentes;  // the credits the list shows pending
    int credito;
    const char* titulo;
    bool acrescimo1Aberto;
    const char* contaAcrescimo1;  // the account suggested for the fine
    const char* contasOferecidas;  // by the second surcharge's search
    const char* dataIdentificacao;  // the settlement's date the credit form shows
    const char* recebimento;  // title, gross, fine, interest, net, its account keys
};

const TEmpresa Empresas[] = {
    {"Primeira", 1, false, 1, "98765", "77777", "1;4", 1, "DP-1001", true, "3102", "3101,3102,4101", "16/12/2026",
     "1001|1500|30|0.99|1530.99|3|2"},
    {"SegundaDaSessao", 2, false, 2, "77777", "98765", "21", 21, "DP-1201", false, "3502", "3501,3502,4501", "15/12/2026",
     "1201|780|15.6|0.51|796.11|23|22"},
    {"SegundaNaCaixa", 1, true, 2, "77777", "98765", "21", 21, "DP-1201", false, "3502", "3501,3502,4501", "15/12/2026",
     "1201|780|15.6|0.51|796.11|23|22"},
};

void PrintTo(const TEmpresa& e, std::ostream* os) { *os << e.nome; }

class SegundaEmpresaTest : public CreditoFormTest, public testing::WithParamInterface<TEmpresa> {
protected:
    SegundaEmpresaTest() : CreditoFormTest({}, GetParam().sessao) {
        if (!GetParam().escolhidaNaCaixa) return;
        form->DBLookupComboBox1->setFocus();
        QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Down);
    }
    const TEmpresa& E() const { return GetParam(); }
};

TEST_P(SegundaEmpresaTest, TheListTakesTheCompanysOwnAccountOnly) {
    EXPECT_EQ(form->Empresa(), E().empresa);
    EXPECT_THROW(Abre(true, false, false, E().contaDaOutra), EAbort);
    EXPECT_EQ(ui.Script().Messages().value(0), QString::fromUtf8("Número de Conta Corrente Inválido !"));
    Abre(true, false, false, E().conta);
    EXPECT_EQ(ui.Script().Messages().size(), 1);
    EXPECT_EQ(Linhas({"ID_CREDITO_INDEFINIDO"}), E().pendentes);
}

TEST_P(SegundaEmpresaTest, ANewCreditsMovementIsOfTheCompany) {
    Abre(true, false, false, E().conta);
    WhileShown(Detalhe(), [&] { form->B_NovoClick(nullptr); return 0; }, [&] {
        Q().FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(2);
        Q().FieldByName("DOCUMENTO").SetAsString("DOC-77");
        Q().FieldByName("VALOR").SetAsFloat(100);
        Q().FieldByName("CODIGO_HISTORICO").SetAsFloat(10);
        Q().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
        Detalhe().B_Grava->click();
        EXPECT_FALSE(Detalhe().isVisible());
    });
    EXPECT_EQ(NoBanco("SELECT M.CODIGO_EMPRESA, C.NUMERO_CONTA FROM TORVA_FIN.CREDITO_INDEFINIDO I "
                      "JOIN TORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = I.SEQUENCIAL_MOVIMENTO_BANCARIO "
                      "JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
                      "WHERE I.ID_CREDITO_INDEFINIDO = 101"),
              QStringLiteral("%1|%2").arg(E().empresa).arg(E().conta));
}

TEST_P(SegundaEmpresaTest, ATitleIsSettledWithTheCompanysParametersAndAccounts) {
    TFormPtr<TF_PesquisaGlobal> pesquisa(CreateForm<TF_PesquisaGlobal>());
    F_PesquisaGlobal = pesquisa.get();
    Abre(true, false, false, E().conta);
    Altera(E().credito, [&] {
        EXPECT_EQ(Detalhe().cxDateEdit1->text(), E().dataIdentificacao);
        TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
        Detalhe().ComboBox1->SetItemIndex(1);
        Detalhe().edPesquisa->SetText(E().titulo);
        WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] {
            EXPECT_EQ(titulo.DBEdit7->isEnabled(), E().acrescimo1Aberto);
            EXPECT_EQ(titulo.DBEdit11->isEnabled(), E().acrescimo1Aberto);
            EXPECT_EQ(titulo.DBEdit11->Text(), E().contaAcrescimo1);
            QStringList oferta;
            WhileModal<TF_PesquisaGlobal>([&] { titulo.b_ca2->Click(); return 0; }, [&](TF_PesquisaGlobal& d) {
                d.B_Pesquisa->Click();
                for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) oferta << d.Query->Fields(1).AsString();
                d.B_Cancela->Click();
            });
            EXPECT_EQ(oferta.join(u','), E().contasOferecidas);
            titulo.B_Grava->click();
            EXPECT_FALSE(titulo.isVisible());
        });
        if (RegistroAlterado(&Q())) ui.Script().Answer(mrNo);
        Detalhe().B_Sair->click();
    });
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_BRUTO, R.ACRESCIMO1, R.ACRESCIMO2, "
                                     "R.VALOR_LIQUIDO, R.CONTA_ACRESCIMO1, R.CONTA_ACRESCIMO2 FROM TORVA_FIN.RECEBIMENTO_TITULO R "
                                     "JOIN TORVA_FIN.CREDITO_IDENTIFICADO C ON C.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO "
                                     "WHERE C.ID_CREDITO_INDEFINIDO = %1 AND R.ID_RECEBIMENTO_TITULO > 100")
                          .arg(E().credito)),
              E().recebimento);
    F_PesquisaGlobal = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Empresas, SegundaEmpresaTest, testing::ValuesIn(Empresas),
                         [](const testing::TestParamInfo<TEmpresa>& i) { return std::string(i.param.nome); });

}  // namespace
