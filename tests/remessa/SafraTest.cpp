// Safra's file of 400 columns end to end on the demo's batch 9: credits
// by CC, DOC and TED, a cheque, a boleto and a transfer.

#include "remessa/U_GeraPagamentoEletronicoSafra.h"
#include "support/RemessaTest.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class SafraTest : public RemessaTest {
protected:
    SafraTest() : RemessaTest(GeraPagamentoEletronicoSafra, 9) { Largura = 400; }
};

TEST_F(SafraTest, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("safra_pagamento9.rem");
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 8);
    // The trailer sums the boleto's discount and addition only, not the credit's rebate.
    EXPECT_EQ(linhas.last().mid(248, 15), "000000000000200");
    EXPECT_EQ(linhas.last().mid(345, 15), "000000000000300");
    EXPECT_EQ(linhas.last().right(6), "000008");
    EXPECT_EQ(QtdeDetalhes, 6);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// A modality takes its form by where it occurs in the bank's lists: a
// credit names its payee's kind (107) and bank (143-145) and takes the
// amount paid; a cheque neither; a boleto its bank and its document value.
TEST_F(SafraTest, TheModalityChoosesTheFormOfItsDetail) {
    struct Caso {
        const char* modalidade;
        const char* tipo;    // column 107
        const char* banco;   // columns 143-145
        const char* ispb;    // columns 209-216
        const char* valor;   // columns 127-139
    } casos[] = {
        {"TED", "1", "341", "60701190", "0000000032945"},
        {"C", "1", "341", "60701190", "0000000032945"},
        {"CHQ", " ", "000", "        ", "0000000032945"},
        {"COB", " ", "341", "        ", "0000000033445"},
        {"CAB", " ", "341", "        ", "0000000033445"},
        {"", " ", "341", "        ", "0000000033445"},
    };
    // The DOC carries a rebate of 5,00, which only a boleto's document value
    // shows, and the boleto's bar code for the forms that write one.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET ABATIMENTO = 5 WHERE SEQUENCIAL_TITULO_PAGAR = 902;"
               "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BARRA_BOLETO = (SELECT CODIGO_BARRA_BOLETO"
               " FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 904) WHERE ID_TITULO_PAGAR_MODALIDADE = 902");
    int contador = 0;
    for (const Caso& caso : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '%1'"
                                  " WHERE ID_TITULO_PAGAR_MODALIDADE = 902;"
                                  "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'")
                       .arg(caso.modalidade));
        if (QString(caso.modalidade).isEmpty()) {
            // A title without modality is a problem of the check pass; a
            // transfer takes the boleto's form, which without a bar code is refused.
            EXPECT_THROW(Gera(), EAbort);
            EXPECT_EQ(Log(), QStringList{"902|" + U("Modalidade de pagamento inválida ou não preenchida!")});
            host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = 'COB' WHERE ID_TITULO_PAGAR_MODALIDADE = 902;"
                       "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9");
            EXPECT_THROW(Gera(), EAbort);
            EXPECT_EQ(Log(), QStringList{"0|" + U("Linha 7, colunas 304-347, campo CODIGO_BARRA_BOLETO: o código de barras está"
                                                   " vazio (item T950)")});
            continue;
        }
        Gera();
        const QString detalhe = Linhas(contador++).value(2);
        ASSERT_EQ(detalhe.size(), 400) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(106, 1), caso.tipo) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(142, 3), caso.banco) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(208, 8), caso.ispb) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(126, 13), caso.valor) << caso.modalidade;
        EXPECT_EQ(detalhe.mid(366, 13), "0000000032945") << caso.modalidade;
    }
}

// A field only zero-filled is not cut: an over-long value is refused.
TEST_F(SafraTest, AnOverLongBankIsRefusedInTheCheckPass) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 1234 WHERE ID_TITULO_PAGAR_MODALIDADE = 903");
    EXPECT_THROW(Gera(), EAbort);
    ConfereValorLongo(4);
}

TEST_F(SafraTest, ASettledTitleCancelsTheRun) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 905");
    GeraCancelada({"905|Título já está liquidado!"});
}

}  // namespace
