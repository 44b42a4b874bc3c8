// Bradesco's PAGFOR file of 500 columns end to end on the demo's batch 4:
// an item of every modality the layout writes and a transfer.

#include "remessa/U_GeraPagamentoEletronicoBradesco.h"
#include "support/RemessaTest.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class BradescoPagforTest : public RemessaTest {
protected:
    BradescoPagforTest() : RemessaTest(GeraPagamentoEletronicoBradesco, 4) { Largura = 500; }
};

TEST_F(BradescoPagforTest, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("bradesco_pagfor_pagamento4.rem");
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 12);
    EXPECT_EQ(linhas.last().mid(1, 6), "000012");
    EXPECT_EQ(linhas.last().mid(494, 6), "000012");
    EXPECT_EQ(QtdeDetalhes, 10);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 24996.66);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// The blocks of agency and account (99-119) and of what the modality adds
// (374-413) follow the modality; the one beyond the eight writes neither
// bank nor addition, which the check pass refuses.
TEST_F(BradescoPagforTest, TheModalityChoosesItsBlocksAndAnUnknownOneIsRefused) {
    struct Caso {
        const char* modalidade;
        int banco;
        const char* conta;        // columns 96-119
        const char* complemento;  // columns 374-413, trimmed
    } casos[] = {
        {"08", 1, "00101234300000000987654 ", "0000000501"},
        {"05", 1, "23701234300000000987654 ", ""},
        {"02", 1, "2370123430000000000000  ", ""},
        {"30", 1, "00100000 0000000000000  ", "0"},
        {"30", 237, "23700000 0000000000000  ", ""},
    };
    int contador = 0;
    for (const Caso& caso : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '%1', CODIGO_BANCO_FORNECEDOR = %2"
                                  " WHERE ID_TITULO_PAGAR_MODALIDADE = 403;"
                                  "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'")
                       .arg(caso.modalidade)
                       .arg(caso.banco));
        Gera();
        const QString detalhe = Linhas(contador++).value(3);
        ASSERT_EQ(detalhe.size(), 500) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(95, 24), U(caso.conta)) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(373, 40).trimmed(), U(caso.complemento).trimmed()) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(288, 1), QString(caso.modalidade) == u"30" ? "5" : "0");
    }

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '41' WHERE ID_TITULO_PAGAR_MODALIDADE = 403;"
               "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'");
    EXPECT_THROW(Gera(), EAbort);
    EXPECT_EQ(Log(), (QStringList{"403|Linha 4, colunas 96-98: o campo fica sem valor (item D403)",
                                  "403|Linha 4, colunas 374-413: o campo fica sem valor (item D403)"}));
    EXPECT_FALSE(QFile::exists(Arquivo(contador)));
    EXPECT_EQ(Situacao(), "A|PG151204");  // the name of the last file sent
}

// A payee's agency without its digit leaves column 104 blank in the
// modalities that write its account.
TEST_F(BradescoPagforTest, AnAgencyWithoutItsDigitLeavesItsColumnBlank) {
    int contador = 0;
    for (const char* modalidade : {"03", "07", "08"}) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '%1',"
                                  " DIGITO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 403;"
                                  "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'")
                       .arg(modalidade));
        Gera();
        const QString detalhe = Linhas(contador++).value(3);
        EXPECT_EQ(detalhe.mid(98, 6), "01234 ") << modalidade;
    }
}

// A company name of 40 characters or more fills columns 26-65 of the header with its first 40.
TEST_F(BradescoPagforTest, ALongCompanyNameFillsItsColumnsWithItsFirstForty) {
    host->Exec(U("UPDATE TORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'Morvent Indústria e Comércio de Máquinas Agrícolas Ltda'"));
    Gera();
    EXPECT_EQ(Linhas().value(0).mid(25, 41), "MORVENT INDUSTRIA E COMERCIO DE MAQUINAS2");
}

TEST_F(BradescoPagforTest, AFavouredPartyIsPaidInTheSuppliersPlaceWithoutAnAddress) {
    Gera();
    const QString ted = Linhas().value(7);  // the TED by CIP, to a favoured company
    EXPECT_EQ(ted.left(47), "12045612378000184DISTRIBUIDORA TRES IRMAOS LTDA");
    EXPECT_EQ(ted.mid(47, 48), QString(40, u' ') + "00000000");
}

// A title with both a discount and a late charge carries the discount
// only, while its document value takes both.
TEST_F(BradescoPagforTest, ADetailNeverCarriesBothDiscountAndAddition) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET MULTA = 5, MORA_DIARIA = 0.5, DATA_VENCIMENTO_INICIAL = 46369"
               " WHERE SEQUENCIAL_TITULO_PAGAR = 401");
    Gera();
    const QString credito = Linhas().value(1);
    EXPECT_EQ(credito.mid(194, 10), "0000164790");  // 1504,00 - 6,50 + 150,40
    EXPECT_EQ(credito.mid(219, 15), "000000000015040");
    EXPECT_EQ(credito.mid(234, 15), "000000000000000");
}

using BradescoPagforVerificacao = TRemessaVerificacao<BradescoPagforTest>;

TEST_P(BradescoPagforVerificacao, LogsEachProblemOfTheItems) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Itens, BradescoPagforVerificacao,
    ::testing::Values(
        TVerificacao{"liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 402",
                     {"402|Título já está liquidado!"}},
        TVerificacao{"cpf_invalido", "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-24' WHERE CODIGO_FORNECEDOR = 11",
                     {"402|CPF 529.982.247-24 está inválido!", "406|CPF 529.982.247-24 está inválido!"}},
        // Transfers are tested for their modality too.
        TVerificacao{"modalidade",
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = ' ' WHERE SEQUENCIAL_PAGAMENTO = 4",
                     {"0|Modalidade de pagamento inválida ou não preenchida!"}},
        TVerificacao{"ted_sem_banco_nem_conta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL, CONTA_CORRENTE = NULL"
                     " WHERE ID_TITULO_PAGAR_MODALIDADE IN (403, 407)",
                     {"403|Código banco fornecedor incorreto!",
                      "403|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!",
                      "407|Código banco fornecedor incorreto!",
                      "407|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"poupanca_sem_digito", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = NULL"
                                            " WHERE ID_TITULO_PAGAR_MODALIDADE = 406",
                     {"406|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"numero_titulo", "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'NF-401' WHERE SEQUENCIAL_TITULO_PAGAR = 401",
                     {"401|Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        TVerificacao{"boleto_bradesco_sem_carteira", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CARTEIRA = NULL, FATOR_VENCIMENTO = NULL"
                                                     " WHERE ID_TITULO_PAGAR_MODALIDADE = 409",
                     {"409|O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!",
                      "409|O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!"}}),
    TNomeDoCaso());

TEST_F(BradescoPagforTest, ABatchWithoutItemsEndsWithOneClearMessage) {
    host->Exec("DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 4;"
               "DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = 4");
    EXPECT_THROW(Gera(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{U("O pagamento não tem itens a enviar.")});
    EXPECT_TRUE(PastaVazia());
    EXPECT_EQ(Situacao(), "A|");
}

}  // namespace
