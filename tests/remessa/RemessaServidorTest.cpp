// Every remittance of the demo on the database server: the demo's
// database made on PostgreSQL with the same rows, the library bound to the
// server's session, and each batch written byte for byte as its golden
// file on SQLite says (Sicoob's, which has none, as it is written on
// SQLite), nothing left prepared on the session once it is written. Skipped without a server (TARVELO_TEST_SERVER).

#include "hostsim/HostServer.h"
#include "platform/db/Database.h"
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
#include "support/EstacaoServidor.h"
#include "support/RemessaTest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <libpq-fe.h>
#include <map>

namespace {

struct TRemessaServidor {
    const char* caso;
    void (*gerador)(TF_Enviar_Pagamento_Banco*&, TF_Enviar_Pagamento_Banco_Senha*&);
    double lote;
    const char* golden;  // none: the file the batch gets on SQLite
    qsizetype largura;  // of every line; 0: of the layout's records, 600 and 100
};

void PrintTo(const TRemessaServidor& caso, std::ostream* os) { *os << caso.caso; }

class RemessaServidorTest : public RemessaTest, public ::testing::WithParamInterface<TRemessaServidor> {
protected:
    RemessaServidorTest() : RemessaTest(GetParam().gerador, GetParam().lote) {}

    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
        Largura = GetParam().largura;
        if (QByteArray(GetParam().golden).endsWith(".txt")) {
            Extensao = QStringLiteral(".TXT");
            FimGerado = QStringLiteral(" gerado!");
        }
        const QString golden = QStringLiteral(TARVELO_FIXTURES "/remessa/") + QLatin1String(GetParam().golden);
        esperado = GetParam().golden ? Bytes(golden) : NoSqlite();
        connection = server->Connection();
        database.AdoptHandle(&connection);
    }

    // The library lets go of the session before the host closes it.
    ~RemessaServidorTest() override { database.DetachHandle(); }

    // The batch written on SQLite, after the copy; its file and message go.
    QByteArray NoSqlite() {
        Gera();
        const QByteArray bytes = Bytes(Arquivo());
        QFile::remove(Arquivo());
        mensagensNoSqlite = ui.Script().Messages().size();
        return bytes;
    }

    std::unique_ptr<THostServerDatabase> server;
    QByteArray esperado;
    qsizetype mensagensNoSqlite = 0;
    TarveloHostConnection connection{};
};

TEST_P(RemessaServidorTest, TheBatchIsWrittenAsOnSqliteAndMarkedSent) {
    PQclear(PQexec(server->Handle(), "SET jit = on"));  // the host's, which the run's statements do without
    {
        const TStatementScope exportacao;  // as the export's: what the run prepared goes as it returns
        Gera();
    }
    PGresult* preparadas = PQexec(server->Handle(), "SELECT COUNT(*), current_setting('jit') FROM pg_prepared_statements");
    EXPECT_STREQ(PQgetvalue(preparadas, 0, 0), "0") << "statements left prepared on the host's session";
    EXPECT_STREQ(PQgetvalue(preparadas, 0, 1), "on") << "the host's jit changed";
    PQclear(preparadas);
    // line by line first, so that a fault names its line
    const QStringList esperadas = LinhasDe(esperado);
    const QStringList linhas = Linhas();
    ASSERT_FALSE(esperadas.isEmpty());
    ASSERT_EQ(linhas.size(), esperadas.size());
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        EXPECT_EQ(linhas[n], esperadas[n]) << "line " << n + 1;
        if (Largura) EXPECT_EQ(linhas[n].size(), Largura) << "line " << n + 1;
    }
    EXPECT_EQ(Bytes(Arquivo()), esperado);
    EXPECT_EQ(ui.Script().Messages().mid(mensagensNoSqlite), QStringList{"Arquivo " + Arquivo() + FimGerado});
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
                      TRemessaServidor{"citibank", GeraPagamentoEletronicoCitiBank, 10, "citibank_pagamento10.rem", 0},
                      TRemessaServidor{"cnab240_sicoob", GeraPagamentoEletronicoCNAB240, 11, nullptr, 240},
                      TRemessaServidor{"cnab240", GeraPagamentoEletronicoCNAB240, 12, "cnab240_pagamento12.rem", 240}),
    TNomeDoCaso());

// Batches of the demo's Bradesco titles (301 to 314) copied in turn, numbered
// by their size, on batch 3's account: the items a remittance's round trips
// are counted over.
class RemessaIdasEVoltasTest : public RemessaTest {
protected:
    RemessaIdasEVoltasTest() : RemessaTest(GeraPagamentoEletronicoBradescoCNAB240, 3) {}

    QString Copia(const QString& tabela, const std::map<QString, QString>& trocas, const QString& de) {
        QStringList colunas, valores;
        host->Query(QStringLiteral("SELECT name FROM TORVA_FIN.pragma_table_info('%1')").arg(tabela),
                    [&](const QStringList& row) { colunas << row[0]; });
        for (const QString& c : colunas) valores << (trocas.count(c) ? trocas.at(c) : "M." + c);
        return QStringLiteral("INSERT INTO TORVA_FIN.%1 (%2) SELECT %3 %4;").arg(tabela, colunas.join(", "), valores.join(", "), de);
    }

    void AcrescentaLote(int itens) {
        const QString chave = QStringLiteral("(%1 + N.I)").arg(itens * 1000);
        const QString numeros =
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ").arg(itens - 1);
        host->Exec(Copia("PAGAMENTO_ELETRONICO", {{"SEQUENCIAL_PAGAMENTO", QString::number(itens)}},
                         "FROM TORVA_FIN.PAGAMENTO_ELETRONICO M WHERE M.SEQUENCIAL_PAGAMENTO = 3"));
        host->Exec(numeros + Copia("TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", chave}},
                                   "FROM N, TORVA_FIN.TITULO_PAGAR M WHERE M.SEQUENCIAL_TITULO_PAGAR = 301 + N.I % 14"));
        host->Exec(numeros + Copia("TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", chave}, {"SEQUENCIAL_TITULO_PAGAR", chave}},
                                   "FROM N, TORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE = 301 + N.I % 14"));
        host->Exec(numeros + QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO,"
                                            " SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                                            " SELECT %1, %2, %1, %1 FROM N;")
                                 .arg(chave)
                                 .arg(itens));
    }
};

// A remittance's round trips to the server are the batch's, not its
// items': twenty times the items cost next to nothing more.
TEST_F(RemessaIdasEVoltasTest, ARemittancesRoundTripsAreTheBatchsNotItsItems) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    constexpr int Poucos = 20, Muitos = 400;
    for (int itens : {Poucos, Muitos}) AcrescentaLote(itens);
    const auto server = THostServerDatabase::CopyOf(*host, TestServer());
    server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
    TarveloHostConnection connection = server->Connection();
    database.AdoptHandle(&connection);
    std::map<int, std::uint64_t> idas;
    for (int itens : {Poucos, Muitos}) {
        const std::uint64_t antes = database.RoundTrips();
        {
            const TStatementScope exportacao;
            Gera(itens);
        }
        idas[itens] = database.RoundTrips() - antes;
        ASSERT_FALSE(ui.Script().Messages().isEmpty());
        EXPECT_TRUE(ui.Script().Messages().back().endsWith(u" gerado !")) << ui.Script().Messages().back().toStdString();
    }
    database.DetachHandle();
    std::printf("round trips: %llu for %d items, %llu for %d\n", (unsigned long long)idas[Poucos], Poucos,
                (unsigned long long)idas[Muitos], Muitos);
    EXPECT_LE((double(idas[Muitos]) - double(idas[Poucos])) / (Muitos - Poucos), 0.01);
}

}  // namespace

namespace {

// Two workstations, two processes with a session each on the server, mark
// two batches of the same titles at the worst moment: the other one's mark
// comes while this one has marked and not committed. Under read committed
// it cannot see the uncommitted mark: it waits on this one's row locks
// (the titles FOR UPDATE), then sees the titles sent and refuses its batch.
class DuasEstacoesServidorTest : public RemessaTest {
protected:
    DuasEstacoesServidorTest() : RemessaTest(GeraPagamentoEletronicoBradescoCNAB240, 3) {
        CopiaLote(3, 19);
        CopiaItens(3, 19, 100000);
    }
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
        connection = server->Connection();
        database.AdoptHandle(&connection);
    }

    // The other station's run of a batch, in a child process on a session of its own: 0 marked, 1 cancelled, 2 an error.
    pid_t Inicia(double lote, std::function<void(TEtapaRemessa)> etapa) {
        return NaOutraEstacao(database, *server, [&] {
            SetEtapaRemessa(std::move(etapa));
            THostEnvioPagamento outro(QStringLiteral("A"));
            if (!outro.Posiciona(lote)) return;
            TF_Enviar_Pagamento_Banco* envio = &outro.Envio;
            TF_Enviar_Pagamento_Banco_Senha* senha = &outro.Senha;
            GeraPagamentoEletronicoBradescoCNAB240(envio, senha);
        });
    }

    ~DuasEstacoesServidorTest() override { database.DetachHandle(); }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

TEST_F(DuasEstacoesServidorTest, postgresqlTheSecondMarkWaitsOnTheRowLocksThenFindsTheTitlesSent) {
    const TSinal pronto, vai;
    pid_t outra = -1;
    QElapsedTimer espera;
    SetEtapaRemessa([&](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::ItensVerificados) {
            outra = Inicia(19, [&](TEtapaRemessa dela) {
                if (dela != TEtapaRemessa::Verificado) return;
                ui.Script().AnswerText(QFileInfo(Arquivo(1)).fileName());  // this run's file will have taken the name
                pronto.Da();
                vai.Espera();
            });
            pronto.Espera();
        } else if (etapa == TEtapaRemessa::Renomeado) {
            vai.Da();
            espera.start();
            QThread::msleep(300);  // the other run's mark is at the row locks meanwhile
        }
    });
    Gera();
    SetEtapaRemessa({});
    EXPECT_EQ(Fim(outra), 1);
    EXPECT_GE(espera.elapsed(), 300);
    EXPECT_EQ(Situacao(3) + ',' + Situacao(19), "E|PG151200,A|");
}

}  // namespace
