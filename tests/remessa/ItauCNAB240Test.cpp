// Itaú's CNAB 240 remittance end to end on the demo's Itaú batch (5): an
// item of every modality the layout writes, PIX by key and by QR code, the
// bills and the six tax forms.

#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "support/RemessaTest.h"

namespace {

class ItauCnab240Test : public RemessaTest {
protected:
    ItauCnab240Test() : RemessaTest(GeraPagamentoEletronicoItau, 5) {}
};

TEST_F(ItauCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("itau_cnab240_pagamento5.rem");

    // Every record but the file header and trailer and the lotes' headers and trailers is a detail.
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 97);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 48);
    EXPECT_EQ(QtdeDetalhes, 49);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 1505 + 325.45 + 10255.10 + 1234.56 + 5005 + 700 + 210.30 + 99.99 + 1000 + 45 +
                                                  455 + 60 + 450 + 389.90 + 840 + 312.47 + 150 + 99.90 + 2359.01 + 1800 +
                                                  1500 + 980 + 1000 + 105.65);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// The segments of an item by its lote's modality: a PIX by key is A and B,
// by QR code A, B, J and J-52; a boleto J, J-52 and B; a bill O; a tax N
// and its B.
TEST_F(ItauCnab240Test, TheLoteModalityChoosesTheSegments) {
    Gera();
    const std::pair<const char*, const char*> casos[] = {
        {"01", "ABAB"}, {"45", "AB"}, {"47", "ABJJ"}, {"30", "JJB"}, {"31", "JJB"}, {"13", "O"},
        {"16", "NB"}, {"17", "NB"}, {"18", "NB"}, {"22", "NB"}, {"25", "NB"}, {"27", "NB"},
    };
    for (const auto& [modalidade, segmentos] : casos) {
        QString lidos;
        for (const QString& linha : Lote(QString::fromLatin1(modalidade)))
            if (linha.mid(7, 1) == u"3") lidos += linha.mid(13, 1);
        EXPECT_EQ(lidos, QString::fromLatin1(segmentos)) << modalidade;
    }
}

// A lote whose items the item query does not return writes its header and
// a trailer of two records at once, in the variant of the segments last
// written before it.
TEST_F(ItauCnab240Test, AnEmptyLoteTakesTheTrailerOfTheSegmentsLastWritten) {
    // Titles whose supplier is gone: the lote query still has their lotes.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 999 WHERE SEQUENCIAL_TITULO_PAGAR IN (502, 514)");
    Gera();
    const QString brancos = QString(240, u' ');
    // The boleto lote after the bills: the bill variant.
    EXPECT_EQ(Lote("30"), (QStringList{Lote("30").value(0), "34100095         000002" + QString(33, u'0') + brancos.left(184)}));
    // The DOC lote after the DPVAT: the tax variant, with zeros for the IPVA discounts.
    EXPECT_EQ(Lote("03").value(1), "34100205         000002" + QString(56, u'0') + brancos.left(161));
}

// Without a service type no item forms a lote: the file is its trailer
// alone, which the file check refuses.
TEST_F(ItauCnab240Test, ABatchWithoutLotesIsNotSent) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL");
    // Only titles are asked for their service type.
    host->Exec("UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 99 WHERE SEQUENCIAL_PAGAMENTO = 5");
    Gera();
    EXPECT_EQ(ui.Script().Messages().value(0), "Problemas com o Header do arquivo, tente gerá-lo novamente!");
    EXPECT_EQ(Situacao(), "A|");
}

// The figures of a tax lote's trailer: a GPS repeats its total, an IPVA
// carries its discounts, a DPVAT zeros; the additions of its items.
TEST_F(ItauCnab240Test, ATaxLoteTrailerCarriesItsSecondTotalAndAdditions) {
    Gera();
    const auto Totais = [this](const char* modalidade) { return Lote(QString::fromLatin1(modalidade)).last().mid(23, 56); };
    EXPECT_EQ(Totais("17"), "00000000180000" "00000000180000" "00000000000000" "00000000180000");
    EXPECT_EQ(Totais("25"), "00000000103000" "00000000003000" "00000000000000" "00000000103000");
    EXPECT_EQ(Totais("27"), "00000000010565" "00000000000000" "00000000000000" "00000000010565");
    EXPECT_EQ(Totais("16"), "00000000234567" "00000000000000" "00000000001334" "00000000234567");
}

// Values the layout does not cut are refused as the file is written; the
// batch stays as it was.
using ItauCnab240ValorLongo = TRemessaValorLongo<ItauCnab240Test>;

TEST_P(ItauCnab240ValorLongo, IsRefusedInTheCheckPass) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Campos, ItauCnab240ValorLongo,
    ::testing::Values(
        // The amounts of a segment N have 14 digits: 15 do not fit.
        TValorLongo{"gps_15_digitos", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 1234567890123.45 "
                                      "WHERE ID_TITULO_PAGAR_MODALIDADE = 519", 62},
        // A DARF Simples of 100 % of its revenue takes five digits for its percentage.
        TValorLongo{"simples_100", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 1500 "
                                   "WHERE ID_TITULO_PAGAR_MODALIDADE = 520", 66},
        // An Itaú account has five digits.
        TValorLongo{"conta_itau", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '123456' "
                                  "WHERE ID_TITULO_PAGAR_MODALIDADE = 511", 54},
        TValorLongo{"chave_pix", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CHAVE_PIX = 'cobranca.pix.dezembro@energiapaulista.com' "
                                 "WHERE ID_TITULO_PAGAR_MODALIDADE = 513", 51}),
    TNomeDoCaso());

TEST_F(ItauCnab240Test, FourteenDigitsOfAnAmountFitTheTaxSegment) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 123456789012.34 WHERE ID_TITULO_PAGAR_MODALIDADE = 519");
    Gera();
    const QString gps = Lote("17").value(1);
    EXPECT_EQ(gps.size(), 240);
    EXPECT_EQ(gps.mid(43, 14), "12345678901234");
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// A negative amount the check pass does not judge reaches the file as a
// "-" in a digit field, which the field check refuses.
TEST_F(ItauCnab240Test, ANegativeFineKeepsTheBatchUnsent) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET MULTA = -1.5 WHERE SEQUENCIAL_TITULO_PAGAR = 520");
    EXPECT_THROW(Gera(), EAbort);
    const QString log = Log().join(u'\n');
    EXPECT_TRUE(log.contains("colunas 78-91, campo MULTA: o campo numérico traz \"0000000000-150\" (item D520)")) << log.toStdString();
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_TRUE(PastaVazia());
}

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written.
using ItauCnab240Verificacao = TRemessaVerificacao<ItauCnab240Test>;

TEST_P(ItauCnab240Verificacao, LogsEachProblemOfTheItems) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Itens, ItauCnab240Verificacao,
    ::testing::Values(
        TVerificacao{"liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 514",
                     {"514|Título já está liquidado!"}},
        TVerificacao{"valor_negativo",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = -5 WHERE ID_TITULO_PAGAR_MODALIDADE = 511",
                     {"511|O valor a pagar não é maior que zero: corrija o valor do item ou tire-o do pagamento!"}},
        TVerificacao{"cpf_e_cnpj", "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-24' WHERE CODIGO_FORNECEDOR = 11;"
                                   "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '45.612.378/0001-85' WHERE CODIGO_FORNECEDOR = 12",
                     {"502|CPF 529.982.247-24 está inválido!", "503|CNPJ 45.612.378/0001-85 está inválido!",
                      "506|CPF 529.982.247-24 está inválido!", "507|CNPJ 45.612.378/0001-85 está inválido!",
                      "509|CPF 529.982.247-24 está inválido!", "512|CPF 529.982.247-24 está inválido!"}},
        // A title gets both modality messages, a transfer the second only.
        TVerificacao{"modalidade",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 505;"
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 5",
                     {"0|Modalidade de pagamento inválida ou não preenchida!",
                      "505|Modalidade de pagamento inválida ou não preenchida!",
                      "505|Modalidade/Lançamento de pagamento inválida ou não preenchida!"}},
        TVerificacao{"tipo_de_servico",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 505",
                     {"505|\"Tipo de Serviço\" inválido ou não preenchido!"}},
        TVerificacao{"linha_digitavel",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET LINHA_DIGITAVEL_BOLETO = '  ' "
                     "WHERE ID_TITULO_PAGAR_MODALIDADE IN (515, 517)",
                     {"515|\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
                      "517|\"Pagamento\" obriga que seja informado a linha digitável do boleto!"}},
        TVerificacao{"darf_simples_sem_receita_bruta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 0 WHERE ID_TITULO_PAGAR_MODALIDADE = 520",
                     {"520|O título DAS-520 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do "
                      "título para que o percentual possa ser calculado!"}}),
    TNomeDoCaso());

}  // namespace
