#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"
#include "support/HostDb.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

class DatabaseTest : public HostDbTest {};

TEST_F(DatabaseTest, IsFoundByNameWithoutCase) {
    EXPECT_EQ(TDatabase::Find("data_base"), &database);
    EXPECT_EQ(TDatabase::Find("DATA_BASE"), &database);
    EXPECT_EQ(TDatabase::Find("outro"), nullptr);
    EXPECT_THROW(TDatabase::ByName("outro"), EDatabaseError);
}

TEST_F(DatabaseTest, AdoptingAndDetachingNeverCloseTheHostsConnection) {
    EXPECT_TRUE(database.Connected());
    EXPECT_THROW(database.SetParams({"LANGUAGE=1"}), EDatabaseError);  // only while detached
    auto q = Query({"SELECT 1 FROM DUAL"});
    q->Open();
    EXPECT_EQ(database.DataSetCount(), 1);
    q->Close();
    EXPECT_EQ(database.DataSetCount(), 0);

    database.DetachHandle();
    EXPECT_FALSE(database.Connected());
    database.SetParams({"LANGUAGE=1"});
    EXPECT_EQ(database.Params(), QStringList{"LANGUAGE=1"});
    host->Exec("SELECT 1");  // the host's handle still works

    const TarveloHostConnection connection = host->Connection();
    database.AdoptHandle(&connection);
    EXPECT_EQ(database.Handle()->handle, host->Handle());
    EXPECT_EQ(Scalar("SELECT 2 FROM DUAL"), "2");

    const TarveloHostConnection unknown{"oracle", host->Handle()};
    EXPECT_THROW(database.AdoptHandle(&unknown), EDatabaseError);
}

TEST_F(DatabaseTest, AnOwnConnectionOpensTheFolderAndRunsAfterConnect) {
    QTemporaryDir dir;
    {
        sqlite3* server = OpenOracleDatabase(dir.path());
        sqlite3_exec(server, "CREATE TABLE TORVA.NOTA (N NUMBER); INSERT INTO TORVA.NOTA VALUES (42);", nullptr, nullptr,
                     nullptr);
        sqlite3_close_v2(server);
    }
    TDatabase own("Proprio");
    QStringList ran;
    own.AfterConnect = [&](TDatabase& db) { ran << db.DatabaseName(); };
    EXPECT_THROW(own.Open(), EDatabaseError);  // no SERVER NAME
    own.SetParams({"SERVER NAME=" + dir.path()});
    own.Open();
    EXPECT_EQ(ran, QStringList{"Proprio"});
    TQuery q("proprio");
    q.SQL.Add("SELECT N FROM TORVA.NOTA");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 42);
}

TEST_F(DatabaseTest, AnEmptyStatementOrAMissingDatabaseIsAnError) {
    TQuery none("nada");
    none.SQL.Add("SELECT 1 FROM DUAL");
    EXPECT_THROW(none.Open(), EDatabaseError);
    auto empty = Query({"/* nada */"});
    EXPECT_THROW(empty->Open(), EDatabaseError);
    auto exec = Query({"UPDATE DUAL SET DUMMY = 'Y'"});
    exec->ExecSQL();
    EXPECT_EQ(exec->RowsAffected(), 1);
    EXPECT_THROW(Query({"UPDATE DUAL SET DUMMY = 'Y'"})->Open(), EDatabaseError);  // no rows to open
    EXPECT_THROW(Query({"SELECT \"NADA\" FROM DUAL"})->Open(), EDatabaseError);  // a quoted name is never a text
}

}  // namespace
