// Citibank's PAY/TRL file end to end on the demo's batch 10: a credit at
// Citibank itself, credits and a boleto at other banks, an administrative
// cheque, a DOC to a supplier whose CNPJ holds letters and a transfer.

#include "remessa/U_GeraPagamentoEletronicoCitiBank.h"
#include "support/RemessaTest.h"

namespace {

class CitibankTest : public RemessaTest {
protected:
    CitibankTest() : RemessaTest(GeraPagamentoEletronicoCitiBank, 10) {}
};

TEST_F(CitibankTest, EveryItemGetsAPayLineAndTheTrailerCountsThem) {
    Gera();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Arquivo() + " gerado !"});
    EXPECT_EQ(Bytes(Arquivo()), Bytes(TARVELO_FIXTURES "/remessa/citibank_pagamento10.rem"));
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 8);
    for (qsizetype n = 0; n < 7; ++n) {
        EXPECT_EQ(linhas[n].size(), 600);
        EXPECT_EQ(linhas[n].mid(40, 8), QStringLiteral("%1").arg(n + 2, 8, 10, QChar(u'0')));
    }
    const QString trailer = linhas.last();
    EXPECT_EQ(trailer.size(), 100);
    EXPECT_EQ(trailer.mid(3, 15), "000000000000007");
    EXPECT_EQ(trailer.mid(48, 15), "000000000000007");
    // The lines carry the rebate added back; the total is of the amounts paid.
    EXPECT_EQ(linhas[1].mid(75, 15), "000000000033545");
    EXPECT_EQ(trailer.mid(18, 15), "000000002122511");
    // At Citibank the account goes to 434-445; at another bank to 313-338.
    EXPECT_EQ(linhas[0].mid(312, 26), "000" "0000" "    " "000000000000000");
    EXPECT_EQ(linhas[0].mid(433, 12), "0000012345" "01");
    EXPECT_EQ(linhas[1].mid(312, 26), "341" "4567" "    " "000000000054321");
    EXPECT_EQ(linhas[1].mid(433, 12), "0000000000" "00");
    EXPECT_EQ(linhas[0].mid(16, 6), "261216");
    EXPECT_EQ(linhas[5].mid(48, 14), "12ABC34501DE35");
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 7);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 1);
    EXPECT_EQ(QtdeDetalhes, 8);
}

TEST_F(CitibankTest, AnAdministrativeChequeNeedsItsBranch) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_FILIAL = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1005");
    GeraCancelada({"1005|Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!"});
}

}  // namespace
