// HSBC's CNAB 240 remittance end to end on the demo's HSBC batch (7): its
// credits of every modality in segments A and B, an INSS payment with its
// segment D, and boletos of HSBC and of another bank in segment J.

#include "remessa/U_GeraPagamentoEletronicoHSBC.h"
#include "frame/U_RotinasBD.h"
#include "support/RemessaTest.h"

namespace {

class HsbcCnab240Test : public RemessaTest {
protected:
    HsbcCnab240Test() : RemessaTest(GeraPagamentoEletronicoHSBC, 7) {}
};

TEST_F(HsbcCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("hsbc_cnab240_pagamento7.rem");
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 41);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 22);
    EXPECT_EQ(QtdeDetalhes, 19);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar,
                     1507 + 5007 + 250 + 380 + 488.20 + 1234.56 + 1815 + 327.45 + 1000 + 10257.10);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// The records of one item share its number; the lote trailer counts them
// with its header and itself, and a boleto lote's trailer has its variant.
TEST_F(HsbcCnab240Test, AnItemsRecordsShareItsNumberAndTheTrailerCountsThem) {
    Gera();
    const QString brancos(240, u' ');
    const struct {
        const char* modalidade;
        const char* detalhes;
        const char* registros;
        QString depoisDoTotal;  // columns 42-240 of the trailer
    } casos[] = {
        // The credit's lote and the transfers' (service type 50), both of form 01.
        {"01", "00001A 00001B 00001A 00001B", "000004", brancos.left(199)},
        {"34", "00001A 00001B 00001D", "000005", brancos.left(199)},
        {"30", "00001J", "000003", u' ' + QString(15, u'0') + brancos.left(183)},
        {"31", "00001J", "000003", u' ' + QString(15, u'0') + brancos.left(183)},
    };
    for (const auto& caso : casos) {
        const QStringList lote = Lote(QString::fromLatin1(caso.modalidade));
        EXPECT_EQ(Detalhes(lote), QString::fromLatin1(caso.detalhes)) << caso.modalidade;
        ASSERT_FALSE(lote.isEmpty()) << caso.modalidade;
        const QString& trailer = lote.last();
        EXPECT_EQ(trailer.mid(17, 6), QString::fromLatin1(caso.registros)) << caso.modalidade;
        EXPECT_EQ(trailer.mid(41), caso.depoisDoTotal) << caso.modalidade;
    }
}

// A lote whose item query returns nothing is its header and a trailer of
// two records and no total.
TEST_F(HsbcCnab240Test, ALoteWithoutItemsIsItsHeaderAndTrailer) {
    // A title whose supplier is gone: the lote query still has its lote.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 999 WHERE SEQUENCIAL_TITULO_PAGAR = 705");
    Gera();
    const QStringList lote = Lote("02");
    ASSERT_EQ(lote.size(), 2);
    EXPECT_EQ(lote[1], "39900025         000002   " + QString(15, u'0') + QString(199, u' '));
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// The file header is written when the file opens: a batch without lotes
// is that header and the file trailer, which the check refuses.
TEST_F(HsbcCnab240Test, ABatchWithoutLotesIsItsHeaderAndTrailerAndNotSent) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL");
    Gera();
    EXPECT_EQ(ui.Script().Messages().value(0), "Problemas com o Header do Lote, tente gerá-lo novamente!");
    const QStringList linhas = Conferidas();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].left(8), "39900000");
    EXPECT_EQ(linhas[1], "39999999         000000000002" + QString(211, u' '));
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_TRUE(PastaVazia());
}

// A boleto's check digit is the one of the code its parts make, whatever
// the one stored, or none.
TEST_F(HsbcCnab240Test, ABoletoCarriesTheCheckDigitOfItsCodeAsWritten) {
    const QString codigo = [this] {
        Gera();
        return Linhas().value(14).mid(17, 44);
    }();
    EXPECT_EQ(codigo.mid(4, 1), QString::number(DVCodigoBarras(codigo)));
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CODIGO_BARRA = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 709;"
               "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'");
    Gera();
    EXPECT_EQ(Linhas(1).value(14).mid(17, 44), codigo);
    EXPECT_EQ(Situacao(), "E|PG151201");
}

// Values the layout does not cut are refused as the file is written; the
// batch stays as it was.
using HsbcCnab240ValorLongo = TRemessaValorLongo<HsbcCnab240Test>;

TEST_P(HsbcCnab240ValorLongo, IsRefusedInTheCheckPass) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Campos, HsbcCnab240ValorLongo,
    ::testing::Values(
        // The company code has six digits in both headers.
        TValorLongo{"codigo_empresa", "UPDATE TORVA_FIN.CONTA_CORRENTE SET IDENTIFICACAO_EMPRESA = '12345678' "
                                      "WHERE SEQUENCIAL_CONTA_CORRENTE = 7", 1},
        TValorLongo{"uf", "UPDATE TORVA_MAT.FORNECEDOR SET UF = 'SPX' WHERE CODIGO_FORNECEDOR = 10", 4},
        // The bar code has ten digits for the document's value.
        TValorLongo{"valor_documento", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_DOCUMENTO = 123456789 "
                                       "WHERE ID_TITULO_PAGAR_MODALIDADE = 709", 15}),
    TNomeDoCaso());

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written.
using HsbcCnab240Verificacao = TRemessaVerificacao<HsbcCnab240Test>;

TEST_P(HsbcCnab240Verificacao, LogsEachProblemOfTheItems) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Itens, HsbcCnab240Verificacao,
    ::testing::Values(
        TVerificacao{"liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 705",
                     {"705|Título já está liquidado!"}},
        TVerificacao{"cpf", "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-24' WHERE CODIGO_FORNECEDOR = 11",
                     {"702|CPF 529.982.247-24 está inválido!", "705|CPF 529.982.247-24 está inválido!"}},
        // A transfer is tested for its modality too.
        TVerificacao{"modalidade",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 706;"
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 7",
                     {"0|Modalidade de pagamento inválida ou não preenchida!",
                      "706|Modalidade de pagamento inválida ou não preenchida!"}},
        TVerificacao{"banco_fornecedor",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL "
                     "WHERE ID_TITULO_PAGAR_MODALIDADE IN (702, 708)",
                     {"702|Código banco fornecedor incorreto!", "708|Código banco fornecedor incorreto!"}},
        // Only a payee at HSBC is tested for its account: not the boleto of bank 341.
        TVerificacao{"conta_hsbc",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 701;"
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 709",
                     {"701|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!",
                      "709|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"agencia_e_conta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 705;"
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 702",
                     {"702|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!",
                      "705|Verifique a Agencia e dígito da Agência!"}},
        // A boleto of modality 31 at HSBC: its account, wallet and nosso número.
        TVerificacao{"carteira_e_nosso_numero",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 399, CARTEIRA = NULL, "
                     "NOSSO_NUMERO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 704",
                     {"704|O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!",
                      "704|O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!",
                      "704|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        // Of service type 50 it needs no nosso número.
        TVerificacao{"servico_50",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '31', CARTEIRA = NULL, "
                     "NOSSO_NUMERO = NULL, FINALIDADE_DOC = 50 WHERE ID_TITULO_PAGAR_MODALIDADE = 709",
                     {"709|O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!"}}),
    TNomeDoCaso());

}  // namespace
