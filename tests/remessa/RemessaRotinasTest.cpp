#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_Relatorio_Log_Remessa_Pagfor.h"
#include "support/HostDb.h"

namespace {

class RemessaRotinasTest : public HostDbTest {};

TEST_F(RemessaRotinasTest, EachProblemIsCommittedAtOnceAndReportedWithItsTitle) {
    host->Exec(
        "INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Fornecedor Um');"
        "INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO) VALUES (5, 10, 'NF-5');");
    PagamentoRemessa = 3;
    ErroArquivoRemessa = 0;
    database.StartTransaction();
    GravaLogRemessa("Título já está liquidado!", 5, 10);
    EXPECT_FALSE(database.InTransaction());  // the block's COMMIT ended the caller's transaction
    EXPECT_EQ(ErroArquivoRemessa, 1);
    GravaLogRemessa("CPF 123 está inválido!", 0, 77);
    PagamentoRemessa = 4;
    GravaLogRemessa("Problema de outro pagamento", 0, 78);
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_PAGAMENTO) FROM TORVA_FIN.LOG_REMESSA_PAGFOR"), "3,3,4");

    SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
    TF_Relatorio_Log_Remessa_Pagfor relatorio;
    relatorio.QRLabel2->Caption = "Empresa: Demo";
    relatorio.Q_Relatorio.ParamByName("sequencial_pagamento").SetAsFloat(3);
    relatorio.Prepare();
    SetLogoSource({});
    const QString texto = relatorio.Text();
    for (const char* esperado : {"Inconsistências Arquivo Remessa Pag-For", "Empresa: Demo", "Chave", "Observação", "NF-5",
                                 "Fornecedor Um", "Título já está liquidado!", "CPF 123 está inválido!"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QStringLiteral("outro pagamento")));
}

// One title of Q_Arquivo with the columns the rule reads.
struct Titulo {
    const char* tipo = "D";
    double despesas = 0, diasAtraso = 0, multa = 0, valorMora = 0, moraDiaria = 0, abatimento = 0;
    double dataDesconto1 = 0, desconto = 0;
    const char* tipoDesconto = "V";
    double valorBruto = 1000, vencimentoOriginal = 0, descontoDiario = 0;
};

TEST_F(RemessaRotinasTest, ChargesAndDiscountsOfATitle) {
    const double pagamento = 46371;  // paid 3 days from today, unless a case says otherwise
    struct Caso {
        const char* caso;
        Titulo t;
        double descontos, acrescimos;
        double hoje = 46368;
    };
    const Caso casos[] = {
        {"transfer", {.tipo = "T", .despesas = 5, .abatimento = 9}, 0, 0},
        {"expenses", {.despesas = 5}, 0, 5},
        {"late, no expenses: fine and mora", {.diasAtraso = 2, .multa = 20, .valorMora = 3}, 0, 23},
        {"late with expenses: the fine", {.despesas = 5, .diasAtraso = 2, .multa = 20, .valorMora = 3}, 0, 25},
        {"late with expenses, no fine: mora", {.despesas = 5, .diasAtraso = 2, .valorMora = 3, .moraDiaria = 1.5}, 0, 8},
        {"late with expenses, no fine, no daily rate", {.despesas = 5, .diasAtraso = 2, .valorMora = 3}, 0, 5},
        {"discount in time", {.dataDesconto1 = pagamento, .desconto = 30}, 30, 0},
        {"percent discount", {.dataDesconto1 = pagamento + 1, .desconto = 10, .tipoDesconto = "P"}, 100, 0},
        {"discount too late", {.dataDesconto1 = pagamento - 1, .desconto = 30}, 0, 0},
        {"no discount date", {.desconto = 30}, 0, 0},
        {"daily discount to the due date",
         {.dataDesconto1 = pagamento, .desconto = 30, .vencimentoOriginal = pagamento + 2, .descontoDiario = 1},
         30 + 5, 0},
        {"rebate and discount", {.abatimento = 7, .dataDesconto1 = pagamento, .desconto = 30}, 37, 0},
        {"rebate, daily discount",
         {.abatimento = 7, .desconto = 0, .vencimentoOriginal = pagamento, .descontoDiario = 2}, 7 + 6, 0},
        // Paid late, today past the due date: the days gone deduct nothing.
        {"daily discount past its due date",
         {.abatimento = 7, .desconto = 0, .vencimentoOriginal = pagamento, .descontoDiario = 2}, 7, 0, pagamento + 2},
        {"daily discount due today", {.vencimentoOriginal = pagamento, .descontoDiario = 2}, 0, 0, pagamento},
    };
    host->Exec("CREATE TABLE TORVA.ARQUIVO (TIPO VARCHAR2(1), DESPESAS NUMBER(12,2), DIAS_ATRASO NUMBER(5), MULTA NUMBER(12,2),"
               " VALOR_MORA NUMBER(12,2), MORA_DIARIA NUMBER(12,2), ABATIMENTO NUMBER(12,2), DATA_DESCONTO1 DATE,"
               " DESCONTO NUMBER(12,2), TIPO_DESCONTO VARCHAR2(1), VALOR_BRUTO NUMBER(12,2),"
               " DATA_VENCIMENTO_ORIGINAL DATE, DESCONTO_DIARIO NUMBER(12,2))");
    for (const Caso& c : casos) {
        const Titulo& t = c.t;
        auto zero = [](double d) { return d == 0 ? QStringLiteral("NULL") : QString::number(d, 'f', 2); };
        host->Exec("DELETE FROM TORVA.ARQUIVO");
        host->Exec(QStringLiteral("INSERT INTO TORVA.ARQUIVO VALUES ('%1', %2, %3, %4, %5, %6, %7, %8, %9, '%10', %11, %12, %13)")
                       .arg(t.tipo).arg(t.despesas).arg(t.diasAtraso).arg(t.multa).arg(t.valorMora).arg(t.moraDiaria)
                       .arg(t.abatimento).arg(zero(t.dataDesconto1)).arg(t.desconto).arg(t.tipoDesconto).arg(t.valorBruto)
                       .arg(zero(t.vencimentoOriginal)).arg(t.descontoDiario));
        auto arquivo = Query({"SELECT * FROM TORVA.ARQUIVO"});
        arquivo->Open();
        const TAcrescimosDescontos r = AcrescimosDescontos(*arquivo, pagamento, c.hoje);
        EXPECT_DOUBLE_EQ(r.Descontos, c.descontos) << c.caso;
        EXPECT_DOUBLE_EQ(r.Acrescimos, c.acrescimos) << c.caso;
    }
}

}  // namespace
