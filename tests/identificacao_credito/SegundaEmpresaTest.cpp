// The credit forms and the cheque form for each of the demo's three
// companies, the company the session's or one picked in the list's company
// box: the account typed, the list, every search, a new credit's movement,
// a title settled with the company's parameters and ledger accounts, and
// the cheques printed. Another company's account, title or cheque typed is
// refused as an unknown one.

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "support/TestImages.h"

#include <QTest>

namespace {

struct TEmpresa {
    const char* nome;
    int sessao;
    int teclas;  // presses of the down key in the list's box, from the session's company, the first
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
    const char *tituloDaOutra, *chequeDaOutra;  // another company's title number and cheque key
    const char* chequesDaSessao;  // the cheque form's, of the session's company: its account, the cheques it numbers
};

const TEmpresa Empresas[] = {
    {"Primeira", 1, 0, 1, "98765", "77777", "1;4", 1, "DP-1001", true, "3102", "3101,3102,4101", "16/12/2026",
     "1001|1500|30|0.99|1530.99|3|2", "DP-1301", "531", "98765:5003,5004,5005"},
    {"SegundaDaSessao", 2, 0, 2, "77777", "98765", "21", 21, "DP-1201", false, "3502", "3501,3502,4501", "15/12/2026",
     "1201|780|15.6|0.51|796.11|23|22", "DP-1001", "502", "77777:5201"},
    {"SegundaNaCaixa", 1, 1, 2, "77777", "98765", "21", 21, "DP-1201", false, "3502", "3501,3502,4501", "15/12/2026",
     "1201|780|15.6|0.51|796.11|23|22", "DP-1301", "531", "98765:5003,5004,5005"},
    {"TerceiraDaSessao", 3, 0, 3, "55555", "77777", "31", 31, "DP-1301", true, "3602", "3601,3602,4601", "16/12/2026",
     "1301|450|9|0.3|459.3|33|32", "DP-1201", "502", "55555:5301"},
    {"TerceiraNaCaixa", 2, 1, 3, "55555", "98765", "31", 31, "DP-1301", true, "3602", "3601,3602,4601", "16/12/2026",
     "1301|450|9|0.3|459.3|33|32", "DP-1001", "502", "77777:5201"},
};

void PrintTo(const TEmpresa& e, std::ostream* os) { *os << e.nome; }

class SegundaEmpresaTest : public CreditoFormTest, public testing::WithParamInterface<TEmpresa> {
protected:
    SegundaEmpresaTest() : CreditoFormTest({}, GetParam().sessao) {
        F_PesquisaGlobal = pesquisa.get();
        F_PesquisaGlobal2 = pesquisa2.get();
        if (GetParam().teclas == 0) return;
        form->DBLookupComboBox1->setFocus();
        for (int i = 0; i < GetParam().teclas; ++i) QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Down);
    }
    ~SegundaEmpresaTest() override {
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
    }
    const TEmpresa& E() const { return GetParam(); }

    // The first column of every row the search the button opens offers, the word search left empty.
    template <typename Dialogo>
    static QStringList Oferta(TSpeedButton* botao) {
        QStringList oferta;
        WhileModal<Dialogo>([&] { botao->Click(); return 0; }, [&](Dialogo& d) {
            d.B_Pesquisa->Click();
            for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) oferta << d.Query->Fields(0).AsString();
            d.B_Cancela->Click();
        });
        return oferta;
    }
    // The companies of the rows a search offered, by their keys: the company's only, and some.
    QString Empresas(const char* tabela, const char* chave, const char* empresa, const QStringList& chaves) {
        EXPECT_FALSE(chaves.isEmpty()) << tabela;
        return NoBanco(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 IN (%4)")
                           .arg(QLatin1String(empresa), QLatin1String(tabela), QLatin1String(chave), chaves.join(u',')));
    }
    QString Ultima() { return ui.Script().Messages().value(ui.Script().Messages().size() - 1); }

    TFormPtr<TF_PesquisaGlobal> pesquisa{CreateForm<TF_PesquisaGlobal>()};
    TFormPtr<TF_PesquisaGlobal2> pesquisa2{CreateForm<TF_PesquisaGlobal2>()};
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
}

// The list's account search, the detail's title and cheque searches and
// the identification by title's credits and searches offer the company's
// rows only; another company's title or cheque typed is unknown.
TEST_P(SegundaEmpresaTest, EveryCreditFormOffersAndFindsTheCompanysRowsOnly) {
    const QString empresa = QString::number(E().empresa);
    const QStringList contas = Oferta<TF_PesquisaGlobal>(form->b_Conta);
    EXPECT_TRUE(contas.contains(QString::fromLatin1(E().conta))) << contas.join(u',').toStdString();
    EXPECT_FALSE(contas.contains(QString::fromLatin1(E().contaDaOutra))) << contas.join(u',').toStdString();
    Abre(true, false, false, E().conta);
    Altera(E().credito, [&] {
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet1);
        EXPECT_EQ(Empresas("TORVA_FIN.TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA",
                           Oferta<TF_PesquisaGlobal2>(Detalhe().b_titulos)),
                  empresa);
        Detalhe().ComboBox1->SetItemIndex(1);
        Detalhe().edPesquisa->SetText(E().tituloDaOutra);
        EXPECT_THROW(Detalhe().b_baixar->Click(), EAbort);
        EXPECT_EQ(Ultima(), QStringLiteral("Título receber inexistente nesta empresa!"));
        Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
        EXPECT_EQ(Empresas("TORVA_FIN.CHEQUE_PRE", "SEQUENCIAL_CHEQUE_PRE", "CODIGO_EMPRESA_LOCAL",
                           Oferta<TF_PesquisaGlobal2>(Detalhe().b_Cheque)),
                  empresa);
        Detalhe().ComboBox2->SetItemIndex(0);
        Detalhe().ePesqCheque->SetText(E().chequeDaOutra);
        EXPECT_THROW(Detalhe().b_baixarCh->Click(), EAbort);
        EXPECT_EQ(Ultima(), QStringLiteral("Cheque Inexistente nesta empresa!"));
        if (RegistroAlterado(&Q())) ui.Script().Answer(mrNo);
        Detalhe().B_Sair->click();
    });
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO > 100"), "0");

    ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {E().credito}));
    WhileModal<TF_Identificacao_Credito_Por_Titulo>([&] { form->btnPorTitulo->Click(); return 0; },
                                                    [&](TF_Identificacao_Credito_Por_Titulo& f) {
        f.Edit1->SetText(QString());
        f.Edit1Exit(nullptr);  // every account of the company
        f.b_executa->Click();
        QStringList pendentes;
        for (f.qryCreditoIndefinido.First(); !f.qryCreditoIndefinido.Eof(); f.qryCreditoIndefinido.Next())
            pendentes << f.qryCreditoIndefinido.FieldByName("ID_CREDITO_INDEFINIDO").AsString();
        EXPECT_EQ(pendentes.join(u';'), E().pendentes);
        EXPECT_EQ(Empresas("TORVA_FIN.TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA",
                           Oferta<TF_PesquisaGlobal2>(f.b_titulos)),
                  empresa);
        f.ComboBox1->SetItemIndex(1);
        f.edPesquisa->SetText(E().tituloDaOutra);
        EXPECT_THROW(f.b_baixar->Click(), EAbort);
        EXPECT_EQ(Ultima(), QStringLiteral("Título não encontrado."));
        EXPECT_EQ(Empresas("TORVA_FIN.CHEQUE_PRE", "SEQUENCIAL_CHEQUE_PRE", "CODIGO_EMPRESA_LOCAL",
                           Oferta<TF_PesquisaGlobal2>(f.b_Cheque)),
                  empresa);
        f.Close();
    });
}

// The cheque form, of the session's company: the bank's default account
// only when it is the company's, its account search, another company's
// account typed refused, and a print run that numbers the account's
// cheques only, with a picture of the form.
TEST_P(SegundaEmpresaTest, TheChequeFormListsAndNumbersTheSessionCompanysChequesOnly) {
    const QStringList cheques = QString::fromLatin1(E().chequesDaSessao).split(u':');
    const QString conta = cheques[0];
    const QString outra = conta == u"77777" ? QStringLiteral("98765") : QStringLiteral("77777");
    TFormPtr<TF_Impressao_Cheque_Morvent> f(CreateForm<TF_Impressao_Cheque_Morvent>());
    const auto impressora = std::make_shared<TImpressoraGravadora>();
    f->RDprint1.Saida = impressora;
    f->Show();
    f->QuorvelSpinEdit1->SetValue(237);
    f->QuorvelSpinEdit1Exit(nullptr);
    EXPECT_EQ(f->QuorvelSpinEdit2->Value(), conta == u"98765" ? 98765 : 0);  // the bank's default account is the first's
    f->Edit1->SetText(QStringLiteral("3456"));
    f->Edit1Exit(nullptr);
    const QStringList contas = Oferta<TF_PesquisaGlobal>(f->SpeedButton4);
    EXPECT_TRUE(contas.contains(conta)) << contas.join(u',').toStdString();
    EXPECT_FALSE(contas.contains(outra)) << contas.join(u',').toStdString();
    f->QuorvelSpinEdit2->SetValue(outra.toDouble());
    f->QuorvelSpinEdit2Exit(nullptr);
    EXPECT_EQ(Ultima(), QStringLiteral("Conta Inexistente !"));
    EXPECT_EQ(f->seq_conta, 0);
    f->QuorvelSpinEdit2->SetValue(conta.toDouble());
    f->b_executaClick(nullptr);
    QStringList listados;
    for (f->TB_Work_Cheque.First(); !f->TB_Work_Cheque.Eof(); f->TB_Work_Cheque.Next())
        listados << f->TB_Work_Cheque.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsString();
    listados.sort();
    EXPECT_EQ(listados.join(u','), cheques[1]);
    EXPECT_TRUE(f->grab().save(TestImagePath(QStringLiteral("F_Impressao_Cheque_Morvent_%1.png").arg(QString::fromLatin1(E().nome)))));
    f->QuorvelSpinEdit3->SetValue(7001);
    ui.Script().Answer(mrYes);
    ui.Script().AnswerText(QStringLiteral("print"));
    for (int n = 0; n < 3; ++n) ui.Script().Answer(mrNo);  // no backs, copies nor list
    f->B_PrintClick(nullptr);
    EXPECT_EQ(NoBanco("SELECT GROUP_CONCAT(SEQUENCIAL_MOVIMENTO_BANCARIO, ',') FROM (SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM "
                      "TORVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO LIKE '70%' ORDER BY 1)"),
              cheques[1]);
    EXPECT_EQ(impressora->Trabalhos.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Empresas, SegundaEmpresaTest, testing::ValuesIn(Empresas),
                         [](const testing::TestParamInfo<TEmpresa>& i) { return std::string(i.param.nome); });

}  // namespace
