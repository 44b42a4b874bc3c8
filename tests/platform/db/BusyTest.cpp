// Two connections on one database folder, as two processes: a lock the
// other holds is waited for, and past the wait every read fails naming
// its statement instead of ending its rows early.

#include "hostsim/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/db/sqlite/SqliteErrors.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

int BusyTimeout(sqlite3* db) {
    int timeout = -1;
    for (const QStringList& row : SqliteRows(db, QStringLiteral("PRAGMA busy_timeout"))) timeout = row[0].toInt();
    return timeout;
}

class BusyTest : public ::testing::Test {
protected:
    BusyTest() {
        primeiro->Exec("CREATE TABLE TORVA.NOTA (N NUMBER); INSERT INTO TORVA.NOTA VALUES (1), (2);");
        database.AdoptHandle(&connection);
        Le(QStringLiteral("SELECT N FROM TORVA.NOTA"));  // the second connection knows the table
    }
    ~BusyTest() override { database.DetachHandle(); }

    static void Le(const QString& sql) {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(sql);
        q.Open();
    }

    // The first connection holds the database until the statements in `depois` run, after a pause.
    std::thread Segura(const char* depois) {
        primeiro->Exec("BEGIN EXCLUSIVE");
        return std::thread([this, depois] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            primeiro->Exec(QString::fromLatin1(depois));
        });
    }

    QTemporaryDir pasta;
    std::unique_ptr<THostDatabase> primeiro = THostDatabase::Create(pasta.path());
    std::unique_ptr<THostDatabase> segundo = THostDatabase::Create(pasta.path());
    const TarveloHostConnection connection = segundo->Connection();
    TDatabase database{QStringLiteral("Data_Base")};
};

// The wait is the connection's whoever opened it: the server, or a host
// whose own handle the library adopts.
TEST_F(BusyTest, EveryConnectionWaitsAFewSecondsUnlessItsOpenerChoseOtherwise) {
    EXPECT_EQ(BusyTimeout(segundo->Handle()), BusyTimeoutMilliseconds);
    sqlite3* proprio = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &proprio), SQLITE_OK);
    const TarveloHostConnection doHost{"sqlite3", proprio};
    TDatabase outro(QStringLiteral("Outro"));
    outro.AdoptHandle(&doHost);
    EXPECT_EQ(BusyTimeout(proprio), BusyTimeoutMilliseconds);
    outro.DetachHandle();
    sqlite3_busy_timeout(proprio, 250);
    outro.AdoptHandle(&doHost);
    EXPECT_EQ(BusyTimeout(proprio), 250);
    outro.DetachHandle();
    sqlite3_close_v2(proprio);
}

// A writer waits its turn at the start of its transaction and then reads
// what the other committed.
TEST_F(BusyTest, ALockReleasedWithinTheWaitIsWaitedFor) {
    std::thread outro = Segura("INSERT INTO TORVA.NOTA VALUES (3); COMMIT;");
    database.StartTransaction();
    TQuery q(QStringLiteral("Data_Base"));
    q.SQL.Add("SELECT COUNT(*) FROM TORVA.NOTA");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    database.Commit();
    outro.join();
}

// Past the wait, each way of reading fails with the busy error and the statement.
TEST_F(BusyTest, ALockHeldPastTheWaitIsAnErrorNamingTheStatement) {
    sqlite3_busy_timeout(segundo->Handle(), 100);
    primeiro->Exec("BEGIN EXCLUSIVE");
    const auto falha = [](const std::function<void()>& leitura) {
        try {
            leitura();
        } catch (const EDatabaseError& e) {
            return ExceptionMessage(e);
        }
        return QStringLiteral("no error");
    };
    QElapsedTimer relogio;
    relogio.start();
    const QString consulta = falha([] { Le(QStringLiteral("SELECT N FROM TORVA.NOTA")); });
    EXPECT_GE(relogio.elapsed(), 100);
    EXPECT_TRUE(consulta.startsWith(QStringLiteral("O banco de dados está ocupado por outra operação (database is locked): "
                                                   "tente novamente quando ela terminar.")))
        << qPrintable(consulta);
    EXPECT_TRUE(consulta.contains(QStringLiteral("SELECT N FROM TORVA.NOTA"))) << qPrintable(consulta);
    EXPECT_TRUE(falha([this] { database.StartTransaction(); }).contains(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(falha([this] { segundo->Query("SELECT N FROM TORVA.NOTA", [](const QStringList&) {}); })
                    .contains(QStringLiteral("ocupado")));
    EXPECT_TRUE(falha([this] { AddOracleColumnChecks(segundo->Handle()); }).contains(QStringLiteral("ocupado")));
    // A sequence that exists is not missing because it could not be read.
    const QString sequencia =
        falha([this] { SqliteRows(segundo->Handle(), QStringLiteral("SELECT NEXTVAL('TORVA_FIN.SQ_MOVIMENTO_BANCARIO')")); });
    EXPECT_FALSE(sequencia.contains(QStringLiteral("ORA-02289"))) << qPrintable(sequencia);
    EXPECT_TRUE(sequencia.contains(QStringLiteral("ocupado"))) << qPrintable(sequencia);
    primeiro->Exec("ROLLBACK");
    EXPECT_EQ(falha([] { Le(QStringLiteral("SELECT N FROM TORVA.NOTA")); }), "no error");
}

}  // namespace
