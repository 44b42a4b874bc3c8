// Every remittance of the demo on the database server: the demo's
// database made on PostgreSQL with the same rows, the library bound to the
// server's session, and each batch written byte for byte as its golden
// file on SQLite says. Skipped without a server (TARVELO_TEST_SERVER).

#include "hostsim/HostServer.h"
#include "remessa/U_GeraPagamentoEletronicoBradesco.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoBrasil.h"
#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoCitiBank.h"
#include "remessa/U_GeraPagamentoEletronicoHSBC.h"
#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "remessa/U_GeraPagamentoEletronicoReal.h"
#include "remessa/U_GeraPagamentoEletronicoSafra.h"
#include "remessa/U_GeraPagamentoEletronicoSantander.h"
#include "remessa/U_GeraPagamentoEletronicoUnibanco.h"
#include "support/RemessaTest.h"

#include <libpq-fe.h>

namespace {

struct TRemessaServidor {
    const char* caso;
    void (*gerador)(TF_Enviar_Pagamento_Banco*&, TF_Enviar_Pagamento_Banco_Senha*&);
    double lote;
    const char* golden;
    qsizetype largura;
};

class RemessaServidorTest : public RemessaTest, public ::testing::WithParamInterface<TRemessaServidor> {
protected:
    RemessaServidorTest() : RemessaTest(GetParam().gerador, GetParam().lote) {}

    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
        connection = server->Connection();
        database.AdoptHandle(&connection);
        Largura = GetParam().largura;
        if (QByteArray(GetParam().golden).endsWith(".txt")) {
            Extensao = QStringLiteral(".TXT");
            FimGerado = QStringLiteral(" gerado!");
        }
    }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

TEST_P(RemessaServidorTest, TheBatchIsWrittenAsOnSqliteAndMarkedSent) {
    Gera();
    // line by line first, so that a fault names its line
    const QStringList esperadas = LinhasDe(Bytes(QStringLiteral(TARVELO_FIXTURES "/remessa/") + QLatin1String(GetParam().golden)));
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), esperadas.size());
    for (qsizetype n = 0; n < linhas.size(); ++n) EXPECT_EQ(linhas[n], esperadas[n]) << "line " << n + 1;
    ConfereEnviado(QString::fromLatin1(GetParam().golden));
    EXPECT_EQ(Situacao(), "E|PG151200");
}

INSTANTIATE_TEST_SUITE_P(
    postgresql, RemessaServidorTest,
    ::testing::Values(TRemessaServidor{"bradesco_cnab240", GeraPagamentoEletronicoBradescoCNAB240, 3, "bradesco_cnab240_pagamento3.rem", 240},
                      TRemessaServidor{"bradesco_pagfor", GeraPagamentoEletronicoBradesco, 4, "bradesco_pagfor_pagamento4.rem", 500},
                      TRemessaServidor{"brasil_cnab240", GeraPagamentoEletronicoBrasil, 1, "brasil_cnab240_pagamento1.rem", 240},
                      TRemessaServidor{"santander_cnab240", GeraPagamentoEletronicoSantander, 2, "santander_cnab240_pagamento2.txt", 240},
                      TRemessaServidor{"itau_cnab240", GeraPagamentoEletronicoItau, 5, "itau_cnab240_pagamento5.rem", 240},
                      TRemessaServidor{"real_cnab240", GeraPagamentoEletronicoReal, 6, "real_cnab240_pagamento6.rem", 240},
                      TRemessaServidor{"hsbc_cnab240", GeraPagamentoEletronicoHSBC, 7, "hsbc_cnab240_pagamento7.rem", 240},
                      TRemessaServidor{"unibanco", GeraPagamentoEletronicoUnibanco, 8, "unibanco_pagamento8.rem", 320},
                      TRemessaServidor{"safra", GeraPagamentoEletronicoSafra, 9, "safra_pagamento9.rem", 400},
                      TRemessaServidor{"cnab240", GeraPagamentoEletronicoCNAB240, 12, "cnab240_pagamento12.rem", 240}),
    TNomeDoCaso());

}  // namespace
