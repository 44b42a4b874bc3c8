// The settlement forms on the demo's credit 1 (2.320,40, movement 1, the
// Bradesco account of company 1), the server's clock on 16/12/2026. The
// settlement rows live in a query of the test shaped as the credit form's.

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "identificacao_credito/U_DataMovimentoCheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "platform/core/NumberFormat.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Accounts besides the demo's 3101, 3102 and 4101 of company 1: an inactive
// leaf, a leaf of company 4 (of which company 1 is a branch) and one of
// company 3.
const char* const ContasExtras =
    "INSERT INTO TORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, ATIVA) VALUES "
    "(6, 3103, 'TAXAS ANTIGAS', 1, 0), (7, 3201, 'JUROS DA MATRIZ', 4, 1), (8, 3301, 'JUROS DE OUTRA', 3, 1);"
    "INSERT INTO TORVA_FIS.FILIAL VALUES (4, 1);";

// What the credit form does before a settlement is posted: the account
// numbers become account keys.
void ChavesDasContas(TDataSet& d) {
    const std::pair<const char*, const char*> contas[] = {
        {"CONTA_CA1", "CONTA_ACRESCIMO1"}, {"CONTA_CA2", "CONTA_ACRESCIMO2"}, {"CONTA_CD1", "CONTA_DESCONTO1"}, {"CONTA_CD2", "CONTA_DESCONTO2"}};
    for (const auto& [numero, chave] : contas)
        d.FieldByName(chave).SetValue(
            BuscaValor("TORVA_FIS.CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL", "CONTA", {}, d.FieldByName(numero).AsFloat()));
}

// A new settlement's values.
void Preenche(TDataSet& d, std::initializer_list<std::pair<const char*, QVariant>> valores) {
    for (const auto& [campo, valor] : valores) d.FieldByName(campo).SetValue(valor);
}

// Credit 1's settlements as the credit form holds them: cached, written
// through grava, the account numbers turned into keys as a row is posted.
void AbreLiquidacoes(TQuery& q, TUpdateSQL& grava) {
    q.CachedUpdates = true;
    q.UpdateObject = &grava;
    q.BeforePost = ChavesDasContas;
    q.Close();
    q.ParamByName("sequencial_movimento_bancario").SetAsFloat(1);
    q.Open();
}

class BaixaCreditoTest : public CreditoFormTest {
protected:
    BaixaCreditoTest() {
        host->Exec(ContasExtras);
        Abre(true, false, false);
        EXPECT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        AbreTitulos();
        AbreCheques();
        titulo.reset(CreateForm<TF_Identificacao_Credito_Titulo>(form));
        cheque.reset(CreateForm<TF_Identificacao_Credito_Cheque>(form));
    }
    ~BaixaCreditoTest() override {
        titulo.reset();
        cheque.reset();
    }

    // The receipts of credit 1 as the credit form's title query holds them;
    // a new one is title 1001 (due 14/12) at 1.500,00 open 1.530,00 (its fine), and the
    // post turns the account numbers into account keys.
    void AbreTitulos() {
        titulos.SQL.Assign(F_Identificacao_Credito_Detalhe->Q_Titulo.SQL.Lines());
        titulos.FieldDefs = {{"VALOR_ABERTO", TFieldType::ftFloat}, {"VALOR_ABERTO_DIA", TFieldType::ftFloat},
                             {"DATA_BASE", TFieldType::ftDateTime}, {"DATA_DIA", TFieldType::ftDateTime}};
        gravaTitulo.InsertSQL.Assign(
            {"INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (id_recebimento_titulo, sequencial_titulo_receber, sequencial_movimento_bancario,",
             "  codigo_tipo_baixa, data, valor_bruto, valor_liquido, acrescimo1, acrescimo2, desconto1, desconto2, conta_acrescimo1,",
             "  conta_acrescimo2, conta_desconto1, conta_desconto2)",
             "VALUES (:id_recebimento_titulo, :sequencial_titulo_receber, :sequencial_movimento_bancario, :codigo_tipo_baixa, :data,",
             "  :valor_bruto, :valor_liquido, :acrescimo1, :acrescimo2, :desconto1, :desconto2, :conta_acrescimo1,",
             "  :conta_acrescimo2, :conta_desconto1, :conta_desconto2)"});
        gravaTitulo.ModifySQL.Assign(
            {"UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET conta_acrescimo1 = :conta_acrescimo1, conta_acrescimo2 = :conta_acrescimo2,",
             "  conta_desconto1 = :conta_desconto1, conta_desconto2 = :conta_desconto2",
             " WHERE id_recebimento_titulo = :OLD_id_recebimento_titulo"});
        titulos.AfterInsert = [](TDataSet& d) {
            Preenche(d, {
                {"ID_RECEBIMENTO_TITULO", ProximoSequencial("TORVA_FIN.sq_receb_titulo")},
                {"SEQUENCIAL_TITULO_RECEBER", 1001}, {"SEQUENCIAL_MOVIMENTO_BANCARIO", 1}, {"CODIGO_TIPO_BAIXA", 2},
                {"DATA", EncodeDate(2026, 12, 16)}, {"NUMERO_TITULO", "DP-1001"}, {"CODIGO_ESPECIE", "DP"},
                {"DATA_VENCIMENTO", EncodeDate(2026, 12, 14)}, {"DATA_BASE", EncodeDate(2026, 12, 16)},
                {"DATA_DIA", EncodeDate(2026, 12, 16)},
                {"CLIENTE", "20 - Supermercados Bom Preço Ltda"}, {"CODIGO_INDICE", 1}, {"VALOR", 1500},
                {"VALOR_ABERTO", 1530}, {"VALOR_ABERTO_DIA", 1530}, {"VALOR_BRUTO", 1500}, {"ACRESCIMO1", 30},
                {"ACRESCIMO2", 0}, {"DESCONTO1", 0}, {"DESCONTO2", 0}, {"VALOR_LIQUIDO", 1530}, {"CONTA_CA1", 3102}});
        };
        AbreLiquidacoes(titulos, gravaTitulo);
    }

    // The cheque settlements of credit 1 as the credit form's cheque query
    // holds them; a new one settles cheque 501 (250,00, due 15/12, last moved on
    // 16/12/2026 by credit 4) on that day.
    void AbreCheques() {
        cheques.SQL.Assign(
            {"select m.*, c.numero_cheque, c.vencimento, c.valor, (cli.codigo_cliente||' - '||cli.razao_social) cliente,",
             "       e.codigo_especie, 0 valor_aberto, 0 valor_aberto_dia, to_date(null) data_dia,",
             "       (m.acrescimo1 + m.acrescimo2) acrescimos, (m.desconto1 + m.desconto2) descontos,",
             "       ca1.conta conta_ca1, ca2.conta conta_ca2, cd1.conta conta_cd1, cd2.conta conta_cd2,",
             "       ca1.descricao descricao_conta_ca1, ca2.descricao descricao_conta_ca2,",
             "       cd1.descricao descricao_conta_cd1, cd2.descricao descricao_conta_cd2",
             "  from TORVA_FIN.MOVIMENTO_CHEQUE_PRE m, TORVA_FIN.CHEQUE_PRE c, TORVA_FIN.CLIENTE cli, TORVA_FIN.ESPECIE_TITULO e,",
             "       TORVA_FIS.CONTA_CONTABIL ca1, TORVA_FIS.CONTA_CONTABIL ca2, TORVA_FIS.CONTA_CONTABIL cd1, TORVA_FIS.CONTA_CONTABIL cd2",
             " where c.sequencial_cheque_pre = m.sequencial_cheque_pre and cli.codigo_cliente = c.codigo_cliente",
             "   and e.sequencial_especie_titulo = c.sequencial_especie_titulo",
             "   and m.conta_acrescimo1 = ca1.codigo_conta_contabil(+) and m.conta_acrescimo2 = ca2.codigo_conta_contabil(+)",
             "   and m.conta_desconto1 = cd1.codigo_conta_contabil(+) and m.conta_desconto2 = cd2.codigo_conta_contabil(+)",
             "   and m.sequencial_movimento_bancario = :sequencial_movimento_bancario"});
        cheques.FieldDefs = {{"VALOR_ABERTO", TFieldType::ftFloat}, {"VALOR_ABERTO_DIA", TFieldType::ftFloat},
                             {"DATA_DIA", TFieldType::ftDateTime}, {"ACRESCIMOS", TFieldType::ftFloat},
                             {"DESCONTOS", TFieldType::ftFloat}};
        gravaCheque.InsertSQL.Assign(
            {"INSERT INTO TORVA_FIN.MOVIMENTO_CHEQUE_PRE (sequencial_movimento_bancario, sequencial_cheque_pre, codigo_tipo_baixa,",
             "  tipo, valor_bruto, valor_liquido, acrescimo1, acrescimo2, desconto1, desconto2, data, conta_acrescimo1)",
             "VALUES (:sequencial_movimento_bancario, :sequencial_cheque_pre, :codigo_tipo_baixa, 'B', :valor_bruto,",
             "  :valor_liquido, :acrescimo1, :acrescimo2, :desconto1, :desconto2, :data, :conta_acrescimo1)"});
        cheques.AfterInsert = [](TDataSet& d) {
            Preenche(d, {
                {"SEQUENCIAL_MOVIMENTO_BANCARIO", 1}, {"SEQUENCIAL_CHEQUE_PRE", 501}, {"CODIGO_TIPO_BAIXA", 2},
                {"NUMERO_CHEQUE", "000101"}, {"CODIGO_ESPECIE", "CH"}, {"CLIENTE", "22 - Padaria Pão Dourado ME"},
                {"VALOR", 250}, {"VENCIMENTO", EncodeDate(2026, 12, 15)}, {"DATA_DIA", EncodeDate(2026, 12, 16)},
                {"VALOR_ABERTO", 250}, {"VALOR_ABERTO_DIA", 250}, {"VALOR_BRUTO", 250},
                {"ACRESCIMO1", 0}, {"ACRESCIMO2", 0}, {"DESCONTO1", 0}, {"DESCONTO2", 0}, {"VALOR_LIQUIDO", 250}});
            d.FieldByName("DATA").SetAsDateTime(EncodeDate(2026, 12, 16));
        };
        AbreLiquidacoes(cheques, gravaCheque);
    }
    QString Cheques() {
        return NoBanco("SELECT M.SEQUENCIAL_CHEQUE_PRE, M.DATA, M.VALOR_BRUTO, M.ACRESCIMO1, M.DESCONTO1, M.VALOR_LIQUIDO, "
                       "IFNULL(C.ID_CREDITO_INDEFINIDO, '-') FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE M LEFT JOIN "
                       "TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE C ON C.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
                       "AND C.SEQUENCIAL_CHEQUE_PRE = M.SEQUENCIAL_CHEQUE_PRE WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO = 1");
    }

    QString Recebimentos() {
        return NoBanco("SELECT R.ID_RECEBIMENTO_TITULO, R.VALOR_BRUTO, R.ACRESCIMO1, R.ACRESCIMO2, R.DESCONTO1, R.DESCONTO2, "
                       "R.VALOR_LIQUIDO, IFNULL(R.CONTA_ACRESCIMO1, '-'), IFNULL(R.CONTA_DESCONTO1, '-'), "
                       "IFNULL(C.ID_CREDITO_INDEFINIDO, '-') FROM TORVA_FIN.RECEBIMENTO_TITULO R LEFT JOIN "
                       "TORVA_FIN.CREDITO_IDENTIFICADO C ON C.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO "
                       "WHERE R.SEQUENCIAL_MOVIMENTO_BANCARIO = 1 ORDER BY 1");
    }
    TField& F(const char* campo) { return titulos.FieldByName(campo); }
    void Digita(TDBEdit* edit, const QString& texto) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }
    // The flags of company 1's parameters, in the form's order of application.
    void Flags(const QList<QVariant>& valores) {
        const char* colunas[] = {"REC_ACRESCIMO1_PERMITE_CONTA", "REC_ACRESCIMO2_PERMITE_CONTA", "REC_ACRESCIMO1_PERMITE_VALOR",
                                 "REC_ACRESCIMO2_PERMITE_VALOR", "REC_DESCONTO1_PERMITE_CONTA",  "REC_DESCONTO2_PERMITE_CONTA",
                                 "REC_DESCONTO1_PERMITE_VALOR",  "REC_DESCONTO2_PERMITE_VALOR"};
        QStringList sets;
        for (int i = 0; i < 8; ++i) sets << QStringLiteral("%1 = %2").arg(colunas[i], valores[i].isNull() ? "NULL" : valores[i].toString());
        host->Exec("UPDATE TORVA_FIN.PARAMETROS SET " + sets.join(", ") + " WHERE CODIGO_EMPRESA = 1");
    }

    TQuery titulos;
    TUpdateSQL gravaTitulo;
    TFormPtr<TF_Identificacao_Credito_Titulo> titulo;
    TQuery cheques;
    TUpdateSQL gravaCheque;
    TFormPtr<TF_Identificacao_Credito_Cheque> cheque;
};

// Gross to net with "&Bruto", net to gross with "&Líquido"; null amounts
// count as 0; the title form recomputes only a row being edited.
TEST_F(BaixaCreditoTest, TheNetFollowsTheGrossOrTheGrossTheNet) {
    struct Caso {
        bool bruto;
        QVariant valor, a1, a2, d1, d2;
        const char* campo;
        double esperado;
    };
    const Caso casos[] = {
        {true, 1000, 20, 5, 10, 2.5, "VALOR_LIQUIDO", 1012.5},
        {true, 1000, QVariant(), 5, QVariant(), QVariant(), "VALOR_LIQUIDO", 1005},
        {false, 1012.5, 20, 5, 10, 2.5, "VALOR_BRUTO", 1000},
        {false, 100, QVariant(), QVariant(), 0.25, QVariant(), "VALOR_BRUTO", 100.25},
    };
    titulos.Insert();
    titulo->MainTable = &titulos;
    for (const Caso& c : casos) {
        (c.bruto ? titulo->Radio_Bruto : titulo->Radio_Liquido)->SetChecked(true);
        F(c.bruto ? "VALOR_BRUTO" : "VALOR_LIQUIDO").SetValue(c.valor);
        const std::pair<const char*, QVariant> termos[] = {{"ACRESCIMO1", c.a1}, {"ACRESCIMO2", c.a2}, {"DESCONTO1", c.d1}, {"DESCONTO2", c.d2}};
        for (const auto& [campo, valor] : termos) F(campo).SetValue(valor);
        titulo->Atualiza_Valor();
        EXPECT_EQ(F(c.campo).AsFloat(), c.esperado) << c.campo << " " << c.valor.toDouble();
        EXPECT_EQ(titulo->New_ValorBruto, F("VALOR_BRUTO").AsFloat());
    }
    titulos.Cancel();
    titulos.Insert();
    titulos.Post();  // browsing: no recomputation
    titulo->Radio_Bruto->SetChecked(true);
    titulo->Atualiza_Valor();
    EXPECT_EQ(F("VALOR_LIQUIDO").AsFloat(), 1530);
    titulos.CancelUpdates();
}

// A non-zero amount without an account gets the company's default and its
// description; a zero amount loses its account; a present account stays.
TEST_F(BaixaCreditoTest, SugereContaFillsOrClearsTheAccountOfEachAmount) {
    struct Caso {
        double valor;
        QVariant conta;
        const char *esperada, *descricao;
    };
    const Caso casos[] = {
        {25, QVariant(), "3102", "MULTAS RECEBIDAS"},  // company 1's default for surcharge 1
        {25, 3101, "3101", ""},                        // left as it is, description too
        {0, 3101, "", ""},
        {-5, QVariant(), "3102", "MULTAS RECEBIDAS"},
    };
    titulo->MainTable = &titulos;
    titulo->AplicaParametros();
    titulos.Insert();
    for (const Caso& c : casos) {
        F("ACRESCIMO1").SetAsFloat(c.valor);
        F("CONTA_CA1").SetValue(c.conta);
        F("DESCRICAO_CONTA_CA1").Clear();
        titulo->SugereConta(titulo->Linhas[0]);
        EXPECT_EQ(F("CONTA_CA1").AsString(), c.esperada) << c.valor;
        EXPECT_EQ(F("DESCRICAO_CONTA_CA1").AsString(), QString::fromUtf8(c.descricao)) << c.valor;
    }
    // Without a default the account is 0, which names no account.
    host->Exec("UPDATE TORVA_FIN.PARAMETROS SET REC_DESCONTO2 = NULL WHERE CODIGO_EMPRESA = 1");
    titulo->AplicaParametros();
    EXPECT_EQ(titulo->v_conta_desconto2, 0);
    EXPECT_EQ(titulo->v_conta_desconto1, 4101);
    F("DESCONTO2").SetAsFloat(7);
    titulo->SugereConta(titulo->Linhas[3]);
    EXPECT_EQ(F("CONTA_CD2").AsString(), "0");
    EXPECT_TRUE(F("DESCRICAO_CONTA_CD2").IsNull());
    titulos.Cancel();
}

// Each flag opens its edit (and its account's search button) in entry
// mode; outside it a flag of 1 leaves the edit as it was and any other
// value closes it. No parameters row closes everything.
TEST_F(BaixaCreditoTest, TheCompanysFlagsOpenAndCloseTheirEdits) {
    titulo->MainTable = &titulos;
    const auto estado = [&] {
        QString s;
        for (const TLinhaBaixa& l : titulo->Linhas)
            for (QWidget* w : {static_cast<QWidget*>(l.Valor), static_cast<QWidget*>(l.Conta), static_cast<QWidget*>(l.Botao)})
                s += w->isEnabled() ? (w == l.Botao || CorDe(w) == TCor::clWindow ? "1" : "?") : (w == l.Botao || CorDe(w) == TCor::clBtnFace ? "0" : "?");
        return s;
    };
    // Per row: amount, account, button.
    struct Caso {
        int tag;
        QList<QVariant> flags;
        bool antes;  // the edits' state left by an earlier opening
        const char* esperado;
    };
    const Caso casos[] = {
        {0, {1, 1, 1, 1, 1, 1, 1, 1}, false, "111111111111"},
        {0, {1, 0, 0, 1, QVariant(), 1, 1, 2}, false, "011100100011"},
        {1, {1, 1, 1, 1, 1, 1, 1, 1}, false, "000000000000"},
        {1, {1, 1, 1, 1, 1, 1, 1, 1}, true, "111111111111"},
        {1, {0, 1, 1, 0, 1, 1, 0, 0}, true, "100011011011"},
    };
    for (const Caso& c : casos) {
        for (const TLinhaBaixa& l : titulo->Linhas)
            for (QWidget* w : {static_cast<QWidget*>(l.Valor), static_cast<QWidget*>(l.Conta), static_cast<QWidget*>(l.Botao)}) {
                w->setEnabled(c.antes);
                Pinta(w, c.antes ? TCor::clWindow : TCor::clBtnFace);
            }
        Flags(c.flags);
        titulo->Tag = c.tag;
        titulo->AplicaParametros();
        EXPECT_EQ(estado(), c.esperado) << c.tag << c.antes;
    }
    host->Exec("DELETE FROM TORVA_FIN.PARAMETROS");
    titulo->Tag = 0;
    titulo->AplicaParametros();
    EXPECT_EQ(estado(), "000000000000");
    EXPECT_EQ(titulo->v_conta_acrescimo1, 0);
}

// The suggestion line: the net above the open value suggests a surcharge,
// below it a discount; nothing for an equal or a paid title. "&Bruto" hides it.
TEST_F(BaixaCreditoTest, TheSuggestionLineComparesTheNetWithTheOpenValue) {
    const std::tuple<double, double, const char*, const char*> casos[] = {
        {1000, 1025, "Acréscimo Sugerido", "25,00"}, {1000, 990.5, "Desconto Sugerido", "9,50"},
        {1000, 1000, "", ""}, {0, 50, "", ""}, {-10, 50, "", ""}, {12000, 10000, "Desconto Sugerido", "2.000,00"}};
    titulo->MainTable = &titulos;
    titulos.Insert();
    titulo->Radio_Liquido->SetChecked(true);
    for (const auto& [aberto, liquido, rotulo, valor] : casos) {
        F("VALOR_ABERTO").SetAsFloat(aberto);
        F("VALOR_LIQUIDO").SetAsFloat(liquido);
        titulo->Verifica_Opcao();
        EXPECT_EQ(titulo->Label1->Caption(), QString::fromUtf8(rotulo)) << aberto << " " << liquido;
        EXPECT_EQ(titulo->Label2->Caption(), valor) << aberto << " " << liquido;
        EXPECT_FALSE(titulo->Label1->isHidden());
        EXPECT_FALSE(titulo->DBEdit1->isEnabled());
        EXPECT_EQ(CorDe(titulo->DBEdit1), TCor::clMenu);
    }
    titulo->Radio_Bruto->SetChecked(true);
    titulo->Verifica_Opcao();
    EXPECT_TRUE(titulo->Label1->isHidden() && titulo->Label2->isHidden());
    EXPECT_EQ(titulo->Label1->Caption(), QString::fromUtf8("Desconto Sugerido"));  // kept up to date, hidden
    EXPECT_EQ(CorDe(titulo->DBEdit6), TCor::clMenu);
    titulos.Cancel();
}

// Entry mode: the typed amounts and the default accounts are written with
// the link to the credit, in one transaction with the receipt.
TEST_F(BaixaCreditoTest, ASettlementWritesTheReceiptAndItsLink) {
    WhileShown(*titulo, [&] { titulo->NovaBaixa(titulos); return 0; }, [&] {
        EXPECT_EQ(titulo->Tag, 0);
        EXPECT_EQ(titulo->ActiveControl(), titulo->DBEdit1);
        EXPECT_FALSE(titulo->DBEdit6->isEnabled());
        EXPECT_FALSE(titulo->Label45->isVisible());  // same index as the credit's account
        EXPECT_EQ(titulo->DBText6->text(), "");
        Digita(titulo->DBEdit1, "1500");
        Digita(titulo->DBEdit9, "12");
        titulo->DBEdit10->setFocus();  // leaving the discount recomputes and suggests its account
        EXPECT_EQ(F("VALOR_LIQUIDO").AsFloat(), 1518);
        EXPECT_EQ(F("CONTA_CD1").AsString(), "4101");
        EXPECT_EQ(titulo->DBText8->text(), "DESCONTOS CONCEDIDOS");
        titulo->B_Grava->click();
        EXPECT_FALSE(titulo->isVisible());
    });
    EXPECT_EQ(Recebimentos(), "101|1500|30|0|12|0|1518|3|5|1");
    EXPECT_EQ(NoBanco("SELECT ID_CREDITO_IDENTIFICADO FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_RECEBIMENTO_TITULO = 101"), "101");
    EXPECT_FALSE(titulos.UpdatesPending());
    EXPECT_EQ(titulo->DBEdit1->Field(), nullptr);  // the controls left the row
    EXPECT_TRUE(ui.Script().Messages().isEmpty()) << ui.Script().Messages().join('\n').toStdString();
}

// What a clerk may type into a settlement, pressing "&Grava": an amount
// below zero, a gross of 0 or one beyond what the column holds is refused
// with its message and nothing is written; more than two decimals are
// written as the form shows them, the net from the rounded figures.
TEST_F(BaixaCreditoTest, BadAmountsAreRefusedAndExtraDecimalsAreSavedAsShown) {
    const QString negativo = QString::fromUtf8("O valor digitado não pode ser negativo, favor corrigir.");
    const QString zero = QString::fromUtf8("O valor digitado não pode ser zero, favor corrigir.");
    const QString grande = QString::fromUtf8("O valor digitado não cabe em 13 dígitos e 2 decimais, favor corrigir.");
    const struct {
        TDBEdit* TF_Baixa_Credito::*edit;
        const char* digitado;
        QString mensagem;  // empty: saved
        const char *recebimento, *movimento;
    } casos[] = {
        {&TF_Baixa_Credito::DBEdit1, "-100", negativo, "", ""},
        {&TF_Baixa_Credito::DBEdit1, "0", zero, "", ""},
        {&TF_Baixa_Credito::DBEdit7, "-5", negativo, "", ""},
        {&TF_Baixa_Credito::DBEdit9, "1e15", QString::fromUtf8("\"1e15\" não é um valor. Digite o valor como 1.500,00."), "", ""},
        {&TF_Baixa_Credito::DBEdit9, "10.000.000.000.000,00", grande, "", ""},
        {&TF_Baixa_Credito::DBEdit9, "10,555", {}, "1500|30|10.56|1519.44", "250|0|10.56|239.44"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        for (TF_Baixa_Credito* baixa : {static_cast<TF_Baixa_Credito*>(titulo.get()), static_cast<TF_Baixa_Credito*>(cheque.get())}) {
            TQuery& q = baixa == titulo.get() ? titulos : cheques;
            const qsizetype antes = ui.Script().Messages().size();
            WhileShown(*baixa, [&] { baixa->NovaBaixa(q); return 0; }, [&] {
                Digita(baixa->*c.edit, QString::fromLatin1(c.digitado));
                baixa->B_Grava->click();
                if (c.mensagem.isEmpty()) return;
                EXPECT_TRUE(baixa->isVisible());
                EXPECT_EQ(baixa->ActiveControl(), baixa->*c.edit);
                ui.Script().Answer(mrNo);  // leaving: do not save
                baixa->B_Sair->click();
            });
            // A text no number is told again as the box is left.
            QStringList recusas = ui.Script().Messages().mid(antes).filter(QRegularExpression(QStringLiteral("O valor digitado|não é um valor")));
            recusas.removeDuplicates();
            EXPECT_EQ(recusas, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        }
        EXPECT_EQ(NoBanco("SELECT VALOR_BRUTO, ACRESCIMO1, DESCONTO1, VALOR_LIQUIDO FROM TORVA_FIN.RECEBIMENTO_TITULO "
                          "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1"),
                  c.recebimento);
        EXPECT_EQ(NoBanco("SELECT VALOR_BRUTO, ACRESCIMO1, DESCONTO1, VALOR_LIQUIDO FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE "
                          "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1"),
                  c.movimento);
    }
}

// Every amount box of both settlement forms reads what a clerk types or
// pastes after a click the way the forms show figures; what is no figure
// shown, or no amount there, stops the save with its message, its text and
// the focus kept, and nothing is written.
TEST_F(BaixaCreditoTest, AnAmountTypedAsShownIsSavedAndAnyOtherTextStopsTheSave) {
    const struct {
        const char* digitado;
        bool colado;
        const char* gravado;  // gross|surcharge 1|discount 1|net; empty: refused with the message
        const char* mensagem;
    } casos[] = {
        {"1.500,00", false, "1500|30|0|1530", ""},   {"1500,00", false, "1500|30|0|1530", ""},
        {"1500", false, "1500|30|0|1530", ""},       {"R$ 1.500,00", false, "1500|30|0|1530", ""},
        {"1500,5", false, "1500.5|30|0|1530.5", ""}, {"10,555", false, "10.56|30|0|40.56", ""},
        {"1.500,00", true, "1500|30|0|1530", ""},    {"100.00", false, "", "não é um valor"},
        {"1e3", false, "", "não é um valor"},        {"abc", false, "", "não é um valor"},
        {"1e15", false, "", "não é um valor"},       {"-30", false, "", "não pode ser negativo"},
        {"0", false, "", "não pode ser zero"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + (c.colado ? " pasted" : ""));
        for (TF_Baixa_Credito* baixa : {static_cast<TF_Baixa_Credito*>(titulo.get()), static_cast<TF_Baixa_Credito*>(cheque.get())}) {
            TQuery& q = baixa == titulo.get() ? titulos : cheques;
            const qsizetype antes = ui.Script().Messages().size();
            WhileShown(*baixa, [&] { baixa->NovaBaixa(q); return 0; }, [&] {
                TDBEdit* edit = baixa->DBEdit1;
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (c.colado) {
                    QApplication::clipboard()->setText(QString::fromUtf8(c.digitado));
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClicks(edit, QString::fromUtf8(c.digitado));
                }
                baixa->B_Grava->click();
                if (!*c.mensagem) return;
                EXPECT_TRUE(baixa->isVisible());
                EXPECT_EQ(baixa->ActiveControl(), edit);
                // The text kept; a figure the rule refuses, as the box shows figures.
                double figura = 0;
                const QString digitado = QString::fromUtf8(c.digitado);
                EXPECT_EQ(edit->text(), NumberAsShown(digitado, figura) ? FormatFloat(",0.00", figura) : digitado);
                if (digitado == u"100.00")  // to look at: the text refused kept in its box
                    EXPECT_TRUE(baixa->grab().save(TestImagePath(baixa->objectName() + "-recusado.png")));
                ui.Script().Answer(mrNo);  // leaving: do not save
                baixa->B_Sair->click();
            });
            const QStringList mensagens = ui.Script().Messages().mid(antes);
            if (*c.mensagem) {
                ASSERT_FALSE(mensagens.isEmpty());
                EXPECT_TRUE(mensagens.first().contains(QString::fromUtf8(c.mensagem))) << mensagens.join('\n').toStdString();
            } else {
                EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
            }
            const QString tabela = baixa == titulo.get() ? "RECEBIMENTO_TITULO" : "MOVIMENTO_CHEQUE_PRE";
            QString esperado = QString::fromLatin1(c.gravado);
            if (baixa == cheque.get() && !esperado.isEmpty()) {  // the cheque carries no surcharge
                const QString bruto = esperado.section(u'|', 0, 0);
                esperado = bruto + "|0|0|" + bruto;
            }
            EXPECT_EQ(NoBanco("SELECT VALOR_BRUTO, ACRESCIMO1, DESCONTO1, VALOR_LIQUIDO FROM TORVA_FIN." + tabela +
                              " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1"),
                      esperado);
            host->Exec("DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO; DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE;"
                       "DELETE FROM TORVA_FIN." + tabela + " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1");
            baixa == titulo.get() ? AbreTitulos() : AbreCheques();
        }
    }
}

// A failed link undoes the receipt too; the row stays in the form.
TEST_F(BaixaCreditoTest, AFailedLinkLeavesNothingWritten) {
    host->Exec("CREATE TRIGGER TORVA_FIN.FALHA BEFORE INSERT ON CREDITO_IDENTIFICADO BEGIN "
               "SELECT RAISE(ABORT, 'ORA-02291: integrity constraint violated'); END;");
    WhileShown(*titulo, [&] { titulo->NovaBaixa(titulos); return 0; }, [&] {
        titulo->B_Grava->click();
        EXPECT_TRUE(titulo->isVisible());
        EXPECT_EQ(titulos.State(), TDataSetState::dsEdit);
        EXPECT_EQ(Recebimentos(), "");
        ui.Script().Answer(mrNo);  // leaving: do not save
        titulo->B_Sair->click();
    });
    EXPECT_TRUE(ui.Script().Messages().first().contains("ORA-02291")) << ui.Script().Messages().join('\n').toStdString();
    EXPECT_EQ(Recebimentos(), "");
    EXPECT_EQ(titulos.RecordCount(), 0);
}

// Modify mode: the amounts read only, only the accounts written, no link.
TEST_F(BaixaCreditoTest, AChangeWritesTheAccountsOnly) {
    host->Exec("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, "
               "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, CONTA_ACRESCIMO1) "
               "VALUES (50, 1001, 1, 2, 46372, 1500, 1530, 30, 3);"
               "INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO VALUES (50, 1, 50);");
    AbreTitulos();
    WhileShown(*titulo, [&] { titulo->ModificaBaixa(titulos); return 0; }, [&] {
        EXPECT_EQ(titulo->Tag, 1);
        EXPECT_TRUE(titulo->DBEdit7->isReadOnly());
        EXPECT_EQ(CorDe(titulo->DBEdit7), TCor::clBtnFace);
        EXPECT_EQ(titulo->DBText6->text(), "MULTAS RECEBIDAS");
        Digita(titulo->DBEdit11, "3101");
        titulo->DBEdit8->setFocus();
        EXPECT_EQ(titulo->DBText6->text(), "JUROS RECEBIDOS");
        titulo->B_Grava->click();
    });
    EXPECT_EQ(Recebimentos(), "50|1500|30|0|0|0|1530|2|-|1");
    EXPECT_EQ(NoBanco("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO"), "2");  // the demo's and this one
}

// The quick settlement: the form unseen, the caller's step in place of the
// form's link; the form's own step is back at its next show.
TEST_F(BaixaCreditoTest, AQuickSettlementRunsTheCallersStep) {
    titulos.Insert();
    int passos = 0;
    titulo->GravaSemMostrar(titulos, [&](bool exclusao) {
        EXPECT_FALSE(exclusao);
        ++passos;
    });
    EXPECT_EQ(passos, 1);
    EXPECT_EQ(Recebimentos(), "101|1500|30|0|0|0|1530|3|-|-");
    titulo->OnCommit(false);  // empty again
    EXPECT_EQ(passos, 1);
    EXPECT_FALSE(titulo->isVisible());
}

// The account search offers the active leaf accounts of the company and of
// the companies it is a branch of; a pick looks its description up, a
// cancel changes nothing.
TEST_F(BaixaCreditoTest, TheAccountSearchOffersActiveLeavesOfTheCompany) {
    TFormPtr<TF_PesquisaGlobal> pesquisa(CreateForm<TF_PesquisaGlobal>());
    F_PesquisaGlobal = pesquisa.get();
    const auto pesquisaCom = [&](const char* conta) {
        QStringList oferta;
        WhileModal<TF_PesquisaGlobal>([&] { titulo->b_ca2->Click(); return 0; }, [&](TF_PesquisaGlobal& d) {
            d.B_Pesquisa->Click();
            for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) oferta << d.Query->Fields(1).AsString();
            if (!conta) return d.B_Cancela->Click();
            EXPECT_TRUE(d.Query->Locate("Conta Contábil", {QString(conta).toDouble()}));
            d.B_OK->Click();
        });
        return oferta.join(u',');
    };
    WhileShown(*titulo, [&] { titulo->NovaBaixa(titulos); return 0; }, [&] {
        EXPECT_EQ(pesquisaCom("3201"), "3101,3102,4101,3201");
        EXPECT_EQ(F("CONTA_CA2").AsString(), "3201");
        EXPECT_EQ(titulo->DBText7->text(), "JUROS DA MATRIZ");
        pesquisaCom(nullptr);
        EXPECT_EQ(F("CONTA_CA2").AsString(), "3201");
        ui.Script().Answer(mrNo);  // leaving: do not save
    });
    F_PesquisaGlobal = nullptr;
}

// A surcharge or discount above 0 needs an account in its edit; the
// cheque's save first fills the company's default, or 0, in an empty one,
// after writing the totals.
TEST_F(BaixaCreditoTest, AnAmountAboveZeroNeedsItsAccount) {
    const std::tuple<const char*, const char*, double, const char*> casos[] = {
        {"ACRESCIMO1", "CONTA_CA1", 5, "Falta Conta Acréscimo 1 !"}, {"ACRESCIMO2", "CONTA_CA2", 5, "Falta Conta Acréscimo 2 !"},
        {"DESCONTO1", "CONTA_CD1", 5, "Falta Conta Desconto 1 !"},   {"DESCONTO2", "CONTA_CD2", 5, "Falta Conta Desconto 2 !"},
        {"ACRESCIMO1", "CONTA_CA1", -5, nullptr}};
    WhileShown(*cheque, [&] { cheque->NovaBaixa(cheques); return 0; }, [&] {
        for (const auto& [valor, conta, quanto, mensagem] : casos) {
            cheques.FieldByName(valor).SetAsFloat(quanto);
            cheques.FieldByName(conta).Clear();
            if (mensagem) {
                EXPECT_THROW(cheque->VerificaFaltaConta(), EAbort) << valor;
                EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(mensagem));
            } else {
                cheque->VerificaFaltaConta();
            }
            cheques.FieldByName(valor).SetAsFloat(0);
        }
        cheques.FieldByName("DESCONTO2").SetAsFloat(2.5);
        cheques.FieldByName("ACRESCIMO1").SetAsFloat(1);
        host->Exec("UPDATE TORVA_FIN.PARAMETROS SET REC_DESCONTO2 = NULL");
        cheque->AplicaParametros();
        cheque->B_Grava->click();
        EXPECT_FALSE(cheque->isVisible());
    });
    EXPECT_EQ(ui.Script().Messages().size(), 4);
    EXPECT_EQ(NoBanco("SELECT ACRESCIMO1, DESCONTO2, VALOR_LIQUIDO, CONTA_ACRESCIMO1 FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE "
                      "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1"),
              "1|2.5|248.5|3");
}

// A settlement dated before the cheque's last movement asks for a valid
// date until one is given or the user declines; declined, nothing is saved.
TEST_F(BaixaCreditoTest, AChequeSettlementBeforeTheChequesLastMovementAsksADate) {
    const QString pergunta = QString::fromUtf8(
        "A última data de movimentação deste cheque (16/12/2026)\ré maior do que a data do crédito (15/12/2026)\r"
        "Deseja informar uma data válida ?");
    const auto baixa = [&](TDateTime data) {
        cheques.Insert();
        cheques.FieldByName("DATA").SetAsDateTime(data);
    };
    // Declined: the message, nothing written, the row still there.
    baixa(EncodeDate(2026, 12, 15));
    ui.Script().Answer(mrNo);
    cheque->GravaSemMostrar(cheques, [](bool) {});
    EXPECT_EQ(ui.Script().Messages(), (QStringList{pergunta, "Data do movimento inválida. Baixa não efetuada."}));
    EXPECT_EQ(cheques.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Cheques(), "");
    cheques.Cancel();
    // A cancelled prompt and an unchanged date ask again; a valid date saves.
    baixa(EncodeDate(2026, 12, 15));
    for (int i = 0; i < 3; ++i) ui.Script().Answer(mrYes);
    using TPasso = std::function<void(TF_DataMovimentoCheque&)>;
    const TPasso passos[] = {
        [](TF_DataMovimentoCheque& d) { d.B_Cancela->Click(); },
        [](TF_DataMovimentoCheque& d) { d.B_OK->Click(); },
        [](TF_DataMovimentoCheque& d) {
            d.DATA->SetDate(EncodeDate(2026, 12, 16));
            d.B_OK->Click();
        }};
    size_t feitos = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<TF_DataMovimentoCheque*>(QApplication::activeModalWidget());
        if (d && d->isVisible() && feitos < std::size(passos)) passos[feitos++](*d);
    });
    timer.start(0);
    cheque->GravaSemMostrar(cheques, [](bool) {});
    EXPECT_EQ(feitos, 3u);
    EXPECT_EQ(ui.Script().Messages().mid(2), QStringList(3, pergunta));
    EXPECT_EQ(Cheques(), "501|46372|250|0|0|250|-");
    EXPECT_EQ(ui.Script().Messages().size(), 5);
}

// Entry mode writes the settlement and its link; "&Sair" sets the mode
// back to entry.
TEST_F(BaixaCreditoTest, AChequeSettlementWritesItsLink) {
    WhileShown(*cheque, [&] { cheque->NovaBaixa(cheques); return 0; }, [&] {
        EXPECT_EQ(cheque->ActiveControl(), cheque->DBEdit1);
        EXPECT_FALSE(cheque->B_Novo->isEnabled());
        EXPECT_TRUE(cheque->B_Novo->isVisible());
        Digita(cheque->DBEdit9, "10");
        cheque->DBEdit10->setFocus();
        EXPECT_EQ(cheques.FieldByName("VALOR_LIQUIDO").AsFloat(), 240);
        EXPECT_EQ(cheques.FieldByName("CONTA_CD1").AsString(), "4101");
        cheque->B_Grava->click();
        EXPECT_FALSE(cheque->isVisible());
    });
    EXPECT_EQ(Cheques(), "501|46372|250|0|10|240|1");
    EXPECT_EQ(NoBanco("SELECT ID_CREDITO_IDENTIFICADO_CHEQUE, SEQUENCIAL_MOVIMENTO_BANCARIO FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE "
                      "WHERE ID_CREDITO_INDEFINIDO = 1"),
              "101|1");
    WhileShown(*cheque, [&] { cheque->ModificaBaixa(cheques); return 0; }, [&] {
        EXPECT_EQ(cheque->Tag, 1);
        cheque->B_Sair->click();
    });
    EXPECT_EQ(cheque->Tag, 0);
    EXPECT_TRUE(ui.Script().Messages().isEmpty()) << ui.Script().Messages().join('\n').toStdString();
}

// A return entered on credit 1: the account, history and cost-object
// lookups with their messages, then the save writing the debit and its link.
TEST_F(BaixaCreditoTest, AReturnIsEnteredWithItsLookups) {
    host->Exec("INSERT INTO TORVA_GER.EMPENHO VALUES (2, 'DESATIVADO', 0, 1), (3, 'SEM FINANCEIRO', 1, 0)");
    TFormPtr<TF_Identificacao_Credito_Detalhe_Devolucao> devolucao(CreateForm<TF_Identificacao_Credito_Detalhe_Devolucao>(form));
    TQuery& q = F_Identificacao_Credito_Detalhe->Q_DevolucaoCredito;
    q.Close();
    q.ParamByName("ID_CREDITO_INDEFINIDO").SetAsFloat(1);
    q.Open();
    WhileShown(*devolucao, [&] { devolucao->NovoRegistro(q); return 0; }, [&] {
        EXPECT_EQ(devolucao->lbEmpenho->Caption(), "Empenho");
        EXPECT_EQ(devolucao->ActiveControl(), devolucao->DBEdit5);
        EXPECT_EQ(devolucao->DBText3->text(), q.FieldByName("NOME_CONTA").AsString());
        q.FieldByName("NUMERO_CONTA").SetAsString("00000");
        EXPECT_THROW(devolucao->DBEdit3Exit(nullptr), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8("Número de Conta Corrente Inválido !"));
        EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull() && q.FieldByName("NOME_BANCO").IsNull());
        q.FieldByName("NUMERO_CONTA").SetAsString("98765");
        devolucao->DBEdit3Exit(nullptr);
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsInteger(), 3);
        q.FieldByName("CODIGO_HISTORICO").SetAsFloat(99);  // no such history: nothing, no message
        q.FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString("CRE");
        devolucao->DBEdit5Exit(nullptr);
        EXPECT_TRUE(q.FieldByName("CODIGO_ESPECIE_MOVIMENTO").IsNull());
        q.FieldByName("CODIGO_HISTORICO").SetAsFloat(13);
        devolucao->DBEdit5Exit(nullptr);
        EXPECT_EQ(q.FieldByName("DESCRICAO_HISTORICO").AsString(), "DEVOLUCAO DE CREDITO INDEVIDO");
        EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE_MOVIMENTO").AsString(), "DVC");
        const std::tuple<int, int, const char*> empenhos[] = {
            {2, 0, "Empenho desativado !!"}, {3, 0, "Empenho não ativado para Financeiro !!"},
            {2, 1, "Conta contábil desativada !!"}, {3, 1, "Conta contábil não ativada para Financeiro !!"}};
        for (const auto& [empenho, unificado, mensagem] : empenhos) {
            form->plano_contas_unificado = unificado;
            q.FieldByName("CODIGO_EMPENHO").SetAsFloat(empenho);
            EXPECT_THROW(devolucao->DBEdtEmpenhoExit(nullptr), EAbort) << empenho;
            EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(mensagem));
        }
        form->plano_contas_unificado = 0;
        q.FieldByName("CODIGO_EMPENHO").SetAsFloat(1);
        devolucao->DBEdtEmpenhoExit(nullptr);
        EXPECT_EQ(q.FieldByName("DESCRICAO_EMPENHO").AsString(), "ADMINISTRATIVO");
        q.FieldByName("DOCUMENTO").SetAsString("DEV-9");
        q.FieldByName("NOMINAL").SetAsString("MARIA SOUZA");
        q.FieldByName("DATA").SetAsDateTime(EncodeDate(2026, 12, 16));
        // Its value typed after a click: what is no figure, or no amount, stops the save.
        TDBEdit* valor = devolucao->DBEdit1;
        const std::pair<const char*, const char*> recusas[] = {{"0", "não pode ser zero"}, {"abc", "não é um valor"},
                                                               {"20.00", "não é um valor"}, {"-20", "não pode ser negativo"}};
        for (const auto& [digitado, mensagem] : recusas) {
            QTest::mouseClick(valor, Qt::LeftButton, {}, QPoint(valor->width() - 4, valor->height() / 2));
            QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(valor, digitado);
            devolucao->B_Grava->click();
            EXPECT_TRUE(devolucao->isVisible()) << digitado;
            EXPECT_TRUE(ui.Script().Messages().last().contains(QString::fromUtf8(mensagem))) << digitado;
        }
        QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(valor, "R$ 20,00");
        devolucao->B_Grava->click();
        EXPECT_FALSE(devolucao->isVisible()) << ui.Script().Messages().join('\n').toStdString();
    });
    EXPECT_EQ(NoBanco("SELECT M.ORIGEM, M.SEQUENCIAL_CONTA_CORRENTE, M.CODIGO_HISTORICO, M.CODIGO_ESPECIE_MOVIMENTO, M.VALOR, "
                      "C.NOMINAL FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
                      "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE C.ID_CREDITO_INDEFINIDO = 1"),
              "R|3|13|DVC|20|MARIA SOUZA");
    EXPECT_EQ(devolucao->DBEdit3->Field(), nullptr);
    devolucao->resize(544, 331);
    ASSERT_TRUE(devolucao->grab().save(TestImagePath("F_Identificacao_Credito_Detalhe_Devolucao.png")));
}

// Tab follows the rows as they read on both settlement forms: each choice
// of gross or net before its amount, then the surcharges and discounts,
// each before its account.
TEST_F(BaixaCreditoTest, TabFollowsTheRowsAsTheyRead) {
    const QStringList linhas = {"Radio_Bruto", "DBEdit1",  "Radio_Liquido", "DBEdit6",  "DBEdit7",  "DBEdit11",
                                "DBEdit8",     "DBEdit12", "DBEdit9",       "DBEdit13", "DBEdit10", "DBEdit14"};
    for (TF_Baixa_Credito* f : {static_cast<TF_Baixa_Credito*>(titulo.get()), static_cast<TF_Baixa_Credito*>(cheque.get())}) {
        QStringList ordem;
        for (QWidget* w = f->nextInFocusChain(); w != f; w = w->nextInFocusChain())
            if (linhas.contains(w->objectName()) && w->window() == f) ordem << w->objectName();
        EXPECT_EQ(ordem, linhas) << f->objectName().toStdString();
    }
}

TEST_F(BaixaCreditoTest, EachFormIsGrabbedToPng) {
    const auto grava = [&](TF_Baixa_Credito& form, TQuery& q, const char* nome) {
        const QString png = TestImagePath(nome);
        WhileShown(form, [&] { form.NovaBaixa(q); return 0; }, [&] {
            form.Radio_Liquido->click();
            ASSERT_TRUE(form.grab().save(png));
            ui.Script().Answer(mrNo);
        });
        EXPECT_FALSE(QImage(png).isNull());
    };
    grava(*titulo, titulos, "F_Identificacao_Credito_Titulo.png");
    grava(*cheque, cheques, "F_Identificacao_Credito_Cheque.png");
    TFormPtr<TF_DataMovimentoCheque> data(CreateForm<TF_DataMovimentoCheque>(nullptr, cheques));
    data->DATA->SetDate(EncodeDate(2026, 12, 16));
    const QString png = TestImagePath("F_DataMovimentoCheque.png");
    ASSERT_TRUE(data->grab().save(png));
}

}  // namespace
