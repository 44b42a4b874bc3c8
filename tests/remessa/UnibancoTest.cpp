// Unibanco's file of 320 columns end to end on the demo's batch 8: an
// item of every layout, the control numbers the database computes, the
// bank's checks and the items its layouts have no line for.

#include "remessa/U_GeraPagamentoEletronicoUnibanco.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "support/RemessaTest.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class UnibancoTest : public RemessaTest {
protected:
    UnibancoTest() : RemessaTest(GeraPagamentoEletronicoUnibanco, 8) { Largura = 320; }

    void Modalidade(int item, const char* modalidade) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '%1'"
                                  " WHERE ID_TITULO_PAGAR_MODALIDADE = %2")
                       .arg(modalidade)
                       .arg(item));
    }
    void DeNovo() { host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 8"); }
};

TEST_F(UnibancoTest, TheBatchIsWrittenAsTheLayoutsSayAndMarkedSent) {
    Gera();
    ConfereEnviado("unibanco_pagamento8.rem");
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 12);
    // The record type of each line, the bank's own boleto the only "1";
    // every record numbered in columns 315-320.
    QString tipos;
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        tipos += linhas[n].left(1);
        EXPECT_EQ(linhas[n].right(6), QStringLiteral("%1").arg(n + 1, 6, 10, QChar(u'0')));
    }
    EXPECT_EQ(tipos, "022222222129");
    const QString trailer = linhas.last();
    EXPECT_EQ(trailer.mid(1, 6), "000010");
    EXPECT_EQ(trailer.mid(7, 13), "0000002397528");  // the items' amounts, charges out and reductions back in
    EXPECT_EQ(trailer.mid(20, 6), "000012");
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 10);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 2);
    EXPECT_EQ(QtdeDetalhes, 12);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 23975.28);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, 23975.28);
    // The late DARF goes for its document value, its fine and interest apart.
    EXPECT_EQ(linhas[7].mid(54, 13), "0000000234567");
    EXPECT_EQ(linhas[7].mid(149, 26), "0000000001234" "0000000000100");
    // The DARF Simples: 262,50 on a revenue of 5 000,00 is 5,25%.
    EXPECT_EQ(linhas[6].mid(32, 18), "0000000500000" "00525");
}

// The control number (263-280) adds the payee's data and the amount in
// cents and multiplies by the clearing code's first digit.
TEST_F(UnibancoTest, TheControlNumberOfEachLayout) {
    Gera();
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 12);
    const struct {
        int linha;
        const char* numero;
        const char* como;
    } casos[] = {
        {1, "040934560000163145", "01: bank, agency and account, plus 1 508,00, times 1"},
        {2, "040945670000087166", "03: bank, agency and account, plus 328,45"},
        {3, "286386380007872025", "02: 40912340000098765 plus 1 025 810, times 7"},
        {4, "034100000000123456", "31: the bank and fourteen zeros"},
        {5, "040978900000073000", "04: bank, agency, ten zeros: 17 digits, zero-filled"},
        {6, "000000000000000000", "05: no account of its own binds nothing"},
        {7, "000000002469604914", "06: the tax reference and a zero, times 2"},
        {8, "000000000000540000", "07: the amount in cents times 3"},
        {10, "000000000000000000", "the transfer's empty clearing code: digit 0"},
    };
    for (const auto& c : casos) EXPECT_EQ(linhas[c.linha].mid(262, 18), c.numero) << c.como;
    EXPECT_EQ(linhas[9].mid(262, 18), QString(18, u' ')) << "the bank's boleto has none";
}

// An input that is no number leaves the database without a value, and a
// product of 19 digits gives its first 18.
TEST_F(UnibancoTest, TheControlNumberAtItsEdges) {
    EXPECT_EQ(NumeroControleUnibanco("", 10, "1"), QString(18, u'0'));
    EXPECT_EQ(NumeroControleUnibanco("040978900000000000", 730, ""), QString(18, u'0'));
    EXPECT_EQ(NumeroControleUnibanco("999999999999999999", 0.01, "2"), "200000000000000000");
    EXPECT_EQ(NumeroControleUnibanco("000000000000000000", 0, "9"), QString(18, u'0'));
    EXPECT_THROW(NumeroControleUnibanco("0000001.234/56780", 10, "1"), EDatabaseError);
}

// A database error while writing reaches the host, and nothing is sent.
TEST_F(UnibancoTest, AFailureWhileWritingLeavesTheBatchUnsent) {
    // The control number is the one query of the writing.
    host->Exec("DROP TABLE main.DUAL");
    EXPECT_THROW(Gera(), EDatabaseError);
    EXPECT_TRUE(PastaVazia());
    EXPECT_EQ(Situacao(), "A|");
}

TEST(UnibancoParticipacao, TheShareOfTheRevenueGoesToTheNearestHalvesToEven) {
    const struct {
        double valor, receita;
        qint64 participacao;
    } casos[] = {
        {262.50, 5000.00, 525}, {1.25, 1000, 12}, {1.35, 1000, 14}, {0.01, 3, 33}, {0.02, 3, 67}, {5000, 5000, 10000},
    };
    for (const auto& c : casos) EXPECT_EQ(ParticipacaoReceitaBruta(c.valor, c.receita), c.participacao) << c.valor;
    EXPECT_THROW(ParticipacaoReceitaBruta(10, 0), EConvertError);
}

// A check digit of two characters ends the account with its first and
// is written as its second; one character is the digit as it is.
TEST_F(UnibancoTest, TheAccountRuleOfACredit) {
    const struct {
        const char* digito;
        const char* conta;     // columns 41-50
        const char* digito314;
    } casos[] = {{"12", "0000123451", "2"}, {"X", "0000012345", "X"}};
    int contador = 0;
    for (const auto& c : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = '%1'"
                                  " WHERE ID_TITULO_PAGAR_MODALIDADE = 801")
                       .arg(c.digito));
        DeNovo();
        Gera();
        const QString credito = Linhas(contador++).value(1);
        ASSERT_EQ(credito.size(), 320) << c.digito;
        EXPECT_EQ(credito.mid(40, 10), c.conta) << c.digito;
        EXPECT_EQ(credito.mid(313, 1), c.digito314) << c.digito;
        EXPECT_EQ(credito.mid(262, 18), NumeroControleUnibanco(QStringLiteral("04093456") + c.conta, 1508, "1"));
    }
}

// The DOC or TED names its purpose in columns 307-311 by code; another
// code leaves them blank, which the file check takes.
TEST_F(UnibancoTest, TheDocOrTedNamesItsPurposeByItsCode) {
    const struct {
        const char* finalidade;
        const char* colunas;
    } casos[] = {{"3", "00617"}, {"4", "00606"}, {"9", "     "}};
    int contador = 0;
    for (const auto& c : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = %1"
                                  " WHERE ID_TITULO_PAGAR_MODALIDADE = 803")
                       .arg(c.finalidade));
        DeNovo();
        Gera();
        const QString doc = Linhas(contador++).value(3);
        ASSERT_EQ(doc.size(), 320) << c.finalidade;
        EXPECT_EQ(doc.mid(53, 1), c.finalidade);
        EXPECT_EQ(doc.mid(306, 5), c.colunas) << c.finalidade;
    }
}

// A modality is a layout's only as the whole text: the item is counted
// and numbered with no line, and the file check refuses the file.
TEST_F(UnibancoTest, AModalityWithoutALayoutWritesNoLine) {
    for (const char* modalidade : {"08", "1", "001"}) {
        Modalidade(801, modalidade);
        const qsizetype antes = ui.Script().Messages().size();
        Gera();
        EXPECT_EQ(ui.Script().Messages().mid(antes),
                  (QStringList{U("Faltando linhas no arquivo, tente gerá-lo novamente!"),
                               U("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!")}))
            << modalidade;
        const QStringList linhas = Conferidas();
        ASSERT_EQ(linhas.size(), 11) << modalidade;
        EXPECT_EQ(linhas[1].right(6), "000003") << modalidade;
        EXPECT_EQ(linhas.last().mid(20, 6), "000012") << modalidade;
        EXPECT_TRUE(PastaVazia()) << modalidade;
        EXPECT_EQ(Situacao(), "A|") << modalidade;
    }
}

// A field that is not cut would take its line past the 320 columns.
TEST_F(UnibancoTest, AnOverLongBankIsRefusedInTheCheckPass) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 34100 WHERE ID_TITULO_PAGAR_MODALIDADE = 804");
    EXPECT_THROW(Gera(), EAbort);
    ConfereValorLongo(5);
}

TEST_F(UnibancoTest, TheBanksChecksLogEachProblemOfItsTitles) {
    host->Exec(
        "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 341, CODIGO_COMPENSACAO = '018'"
        " WHERE ID_TITULO_PAGAR_MODALIDADE = 803;"
        "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = ' . ' WHERE SEQUENCIAL_TITULO_PAGAR = 802;"
        "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 237 WHERE ID_TITULO_PAGAR_MODALIDADE = 805;"
        "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 806;"
        "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = '5000123456787890112233409' WHERE ID_TITULO_PAGAR_MODALIDADE = 809;"
        "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, NOSSO_NUMERO = '.',"
        " DIGITO_CODIGO_BARRA = NULL, FATOR_VENCIMENTO = NULL, CAMPO_LIVRE = ' ', VALOR_DOCUMENTO = NULL"
        " WHERE ID_TITULO_PAGAR_MODALIDADE = 804;"
        // A transfer gets the modality test only.
        "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = '02' WHERE SEQUENCIAL_PAGAMENTO = 8");
    GeraCancelada({
        "802|É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!",
        "803|Para esta modalidade DOC/TED deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!",
        "803|Para esta modalidade DOC/TED o banco do favorecido deve ser 409-Unibanco!",
        "804|É necessário informar o \"Campo Livre\" na modalidade de pagamento!",
        "804|É necessário informar o \"Código Banco Favorecido\" na modalidade de pagamento!",
        "804|É necessário informar o \"Dígito do Código de Barra\" na modalidade de pagamento!",
        "804|É necessário informar o \"Fator de Vencimento\" na modalidade de pagamento!",
        "804|É necessário informar o \"Nosso Número\" na modalidade de pagamento!",
        "804|É necessário informar o \"Valor Documento\" na modalidade de pagamento!",
        "805|Para esta modalidade ORDEM DE PAGAMENTO o banco do favorecido deve ser 409-Unibanco!",
        "806|O título DAS-806 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do título"
        " para que o percentual possa ser calculado!",
        "809|Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem registro!",
    });
}

// Without its free field the bank's boleto is told so, and the "5" is not
// looked for; a modality missing is a problem of a transfer as well.
TEST_F(UnibancoTest, TheBanksBoletoNeedsItsFreeFieldAndEveryItemItsModality) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 809;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 8");
    GeraCancelada({
        "0|Modalidade de pagamento inválida ou não preenchida!",
        "809|É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!",
    });
}

}  // namespace
