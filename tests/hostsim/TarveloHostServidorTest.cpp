// tarvelo-host with its demo database on a PostgreSQL server: the demo run
// there and on SQLite under one fixed clock writes the same files and prints
// the same lines, and the later commands find the server through the
// folder. Skipped without a server (TARVELO_TEST_SERVER) or faketime.

#include "hostsim/HostServer.h"
#include "support/ProcessoHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// tarvelo-host on the clock frozen at the demo's day, Qt's hashes seeded
// alike so that the PDFs' fonts go out in the same order each run.
TSaida NoRelogio(const QStringList& argumentos) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_HASH_SEED", "0");
    ambiente.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");  // Qt's timers run on
    // faketime's library comes before a sanitized build's runtime
    ambiente.insert("ASAN_OPTIONS", ambiente.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
    return ExecutaHost(QStringLiteral("faketime"), QStringList{"-f", "2026-12-15 10:30:00", QStringLiteral(TARVELO_HOST_PATH)} + argumentos,
                       240000, ambiente);
}

// What the demo printed with its folder named DIR, the lines that name the
// database and its driver aside.
QStringList Impresso(const QString& saida, const QString& pasta) {
    QStringList linhas = QString(saida).replace(pasta, QStringLiteral("DIR")).split(u'\n');
    linhas.removeIf([](const QString& l) { return l.startsWith(u"demo database: "); });
    static const QRegularExpression driver(QStringLiteral(R"(\(driver \w+\))"));
    for (QString& l : linhas) l.replace(driver, QStringLiteral("(driver)"));
    return linhas;
}

// The folder's files by their paths in it, but the database's own.
QStringList Arquivos(const QString& pasta) {
    QStringList nomes;
    for (QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString nome = QDir(pasta).relativeFilePath(it.next());
        if (!nome.endsWith(u".db") && nome != u"demo-server.txt") nomes << nome;
    }
    nomes.sort();
    return nomes;
}

QByteArray Bytes(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TarveloHostPostgresqlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (TestServer().isEmpty() || QStandardPaths::findExecutable("faketime").isEmpty()) return;
        pastas = new QTemporaryDir;
        sqlite = new TSaida(NoRelogio({"demo", Sqlite()}));
        servidor = new TSaida(NoRelogio({"demo", Servidor(), "--server", TestServer()}));
    }
    // tarvelo-host leaves the demo's database on the server: the test drops it.
    static void TearDownTestSuite() {
        if (pastas) {
            const QStringList linhas = QString::fromUtf8(Bytes(QDir(Servidor()).filePath("demo-server.txt"))).split(u'\n');
            if (linhas.size() > 1 && !linhas[1].isEmpty()) THostServerDatabase::Drop(TestServer(), linhas[1]);
        }
        delete sqlite;
        delete servidor;
        delete pastas;
        pastas = nullptr;
    }
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        if (!pastas) GTEST_SKIP() << "faketime is not installed: the two demos cannot run on one clock";
    }
    static void DemosRan() {
        ASSERT_EQ(sqlite->codigo, 0) << qPrintable(sqlite->err);
        ASSERT_EQ(servidor->codigo, 0) << qPrintable(servidor->err);
    }

    static QString Sqlite() { return pastas->filePath("sqlite"); }
    static QString Servidor() { return pastas->filePath("servidor"); }

    static QTemporaryDir* pastas;
    static TSaida* sqlite;
    static TSaida* servidor;
};
QTemporaryDir* TarveloHostPostgresqlTest::pastas = nullptr;
TSaida* TarveloHostPostgresqlTest::sqlite = nullptr;
TSaida* TarveloHostPostgresqlTest::servidor = nullptr;

// The analytic credit report lists the credit list's rows in the order its
// query gives them, which has no ORDER BY: on the server a credit updated
// as it is identified comes after the others, as the server's rows move.
// Its header names the database's user: TORVA on SQLite, the server's login.
const QStringList NaOrdemDoServidor{"ppReport1.pdf"};

TEST_F(TarveloHostPostgresqlTest, TheDemoOnTheServerWritesAndPrintsWhatTheDemoOnSqliteDoes) {
    ASSERT_NO_FATAL_FAILURE(DemosRan());
    EXPECT_TRUE(QFile::exists(QDir(Servidor()).filePath("demo-server.txt")));
    EXPECT_FALSE(QFile::exists(QDir(Servidor()).filePath("TORVA_FIN.db")));
    const QStringList arquivos = Arquivos(Sqlite());
    ASSERT_EQ(Arquivos(Servidor()), arquivos);
    EXPECT_GE(arquivos.filter(QRegularExpression("^remessa/")).size(), 12);
    EXPECT_GE(arquivos.filter(QRegularExpression("^retorno/")).size(), 12);
    for (const QString& arquivo : arquivos) {
        if (NaOrdemDoServidor.contains(arquivo)) continue;
        EXPECT_TRUE(Bytes(QDir(Servidor()).filePath(arquivo)) == Bytes(QDir(Sqlite()).filePath(arquivo))) << qPrintable(arquivo);
    }
    const QStringList esperadas = Impresso(sqlite->out, Sqlite()), linhas = Impresso(servidor->out, Servidor());
    for (qsizetype n = 0; n < std::max(esperadas.size(), linhas.size()); ++n)
        ASSERT_EQ(linhas.value(n), esperadas.value(n)) << "line " << n + 1;
    EXPECT_EQ(servidor->err, sqlite->err);
    EXPECT_TRUE(servidor->out.contains(u"(driver postgresql)"));
}

// A batch put back and sent again, and a return read, on the folder's server database.
TEST_F(TarveloHostPostgresqlTest, TheLaterCommandsFindTheServerDatabaseThroughTheFolder) {
    ASSERT_NO_FATAL_FAILURE(DemosRan());
    const TSaida reposto = NoRelogio({"reset", Servidor(), "3"});
    EXPECT_EQ(reposto.codigo, 0) << qPrintable(reposto.err);
    EXPECT_TRUE(reposto.out.startsWith(u"batch 3 is approved again")) << qPrintable(reposto.out);
    const TSaida enviado = NoRelogio({"remittance", Servidor(), "ex_gera_pagamento_eletronico_bradescocnab240", "3"});
    EXPECT_EQ(enviado.codigo, 0) << qPrintable(enviado.err);
    EXPECT_TRUE(enviado.out.contains("the file went to " + Servidor() + "/remessa/PG")) << qPrintable(enviado.out);
    EXPECT_TRUE(enviado.out.contains(u"(driver postgresql)"));

    QString sicoob;
    for (const QString& nome : QDir(Servidor() + "/retorno").entryList({"*.RET"}, QDir::Files))
        if (Bytes(Servidor() + "/retorno/" + nome).startsWith("756")) sicoob = Servidor() + "/retorno/" + nome;
    ASSERT_FALSE(sicoob.isEmpty());
    const TSaida lido = NoRelogio({"return", Servidor(), "ex_processar_retorno_cnab240", sicoob});
    EXPECT_EQ(lido.codigo, 0) << qPrintable(lido.err);
    EXPECT_TRUE(lido.out.contains(QStringLiteral("REJEITADO - AD Forma de Lançamento Inválida"))) << qPrintable(lido.out);
}

TEST_F(TarveloHostPostgresqlTest, AFolderNamingADatabaseTheServerHasNotIsRefusedWithWhatToDo) {
    const QString pasta = pastas->filePath("sem-banco");
    ASSERT_TRUE(QDir().mkpath(pasta));
    QFile arquivo(pasta + "/demo-server.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write((TestServer() + "\ntarvelo_demo_nenhum\n").toUtf8());
    arquivo.close();
    const TSaida saida = NoRelogio({"reset", pasta, "3"});
    EXPECT_EQ(saida.codigo, 1);
    EXPECT_TRUE(saida.err.contains("the server has no database tarvelo_demo_nenhum, which " + pasta +
                                   "/demo-server.txt names: make the demo again with tarvelo-host demo " + pasta + " --server CONNINFO"))
        << qPrintable(saida.err);
}

}  // namespace
