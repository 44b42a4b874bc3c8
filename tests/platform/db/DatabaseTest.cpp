#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "support/HostDb.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <array>
#include <vector>

namespace {

class DatabaseTest : public HostDbTest {
protected:
    TSqliteConnection& Connection() { return dynamic_cast<TSqliteConnection&>(database.Connection()); }

    // Every statement prepared on the host's handle, in use, kept or idle.
    int StatementsOnHandle() {
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(host->Handle(), nullptr); s; s = sqlite3_next_stmt(host->Handle(), s)) ++count;
        return count;
    }

    QString HostScalar(const QString& sql) {
        QString value;
        host->Query(sql, [&](const QStringList& row) { value = row[0]; });
        return value;
    }
};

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

TEST_F(DatabaseTest, AStatementThatFailedIsNeverKept) {
    host->Exec("CREATE TABLE TORVA.UNICO (N NUMBER PRIMARY KEY)");
    auto insert = [&](int n) {
        auto q = Query({"INSERT INTO TORVA.UNICO VALUES (:n)"});
        q->ParamByName("n").SetAsInteger(n);
        q->ExecSQL();
    };
    insert(1);
    const int kept = StatementsOnHandle();
    EXPECT_THROW(insert(1), EDatabaseError);
    EXPECT_EQ(StatementsOnHandle(), kept - 1);
    insert(2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA.UNICO"), "2");
}

// A query gone leaves its statement to the next query of its text, bound
// anew, until the outermost scope ends.
TEST_F(DatabaseTest, AQueryGoneLeavesItsStatementToTheNextOfItsText) {
    const auto lookup = [&](int n) {
        auto q = Query({"SELECT :n + 1 FROM DUAL"});
        q->ParamByName("n").SetAsInteger(n);
        q->Open();
        return q->Fields(0).AsInteger();
    };
    {
        const TStatementScope call;
        EXPECT_EQ(lookup(1), 2);
        const int kept = StatementsOnHandle();
        EXPECT_EQ(lookup(41), 42);
        EXPECT_EQ(StatementsOnHandle(), kept);
    }
    EXPECT_EQ(sqlite3_next_stmt(host->Handle(), nullptr), nullptr);
}

// The columns are kept with the statement; a schema change prepares it again.
TEST_F(DatabaseTest, AKeptStatementReadsItsColumnsAgainAfterASchemaChange) {
    host->Exec("CREATE TABLE TORVA.MUDA (A NUMBER(5)); INSERT INTO TORVA.MUDA VALUES (1);");
    auto fields = [&] {
        auto q = Query({"SELECT * FROM TORVA.MUDA"});
        q->Open();
        QStringList seen;
        for (int i = 0; i < q->FieldCount(); ++i)
            seen << QStringLiteral("%1 %2 %3").arg(q->Fields(i).FieldName()).arg(int(q->Fields(i).DataType())).arg(q->Fields(i).AsString());
        return seen;
    };
    EXPECT_EQ(fields(), QStringList{"A 2 1"});
    EXPECT_EQ(fields(), QStringList{"A 2 1"});
    host->Exec("DROP TABLE TORVA.MUDA; CREATE TABLE TORVA.MUDA (A VARCHAR2(3), B NUMBER(5)); INSERT INTO TORVA.MUDA VALUES ('x', 2);");
    EXPECT_EQ(fields(), (QStringList{"A 1 x", "B 2 2"}));
}

TEST_F(DatabaseTest, TheDatabaseKeepsAFewIdleStatementsAndFinalizesThemWhenItLetsGo) {
    const int before = StatementsOnHandle();
    for (int i = 0; i < int(TDatabase::IdleKept) + 20; ++i)
        EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM DUAL").arg(i)), QString::number(i));
    EXPECT_EQ(StatementsOnHandle(), before + int(TDatabase::IdleKept));
    database.DetachHandle();
    EXPECT_EQ(sqlite3_next_stmt(host->Handle(), nullptr), nullptr);
}

// A query keeps its statement from run to run: each run binds its own
// values, a failed run leaves nothing behind, and the statement goes before
// the connection it was prepared on.
TEST_F(DatabaseTest, AQueryKeepsItsStatementPreparedUntilItsConnectionGoes) {
    host->Exec("CREATE TABLE TORVA.CHAVE (N NUMBER PRIMARY KEY, T VARCHAR2(5))");
    auto insert = Query({"INSERT INTO TORVA.CHAVE VALUES (:n, :t)"});
    const auto put = [&](int n, const QString& t) {
        insert->ParamByName("n").SetAsInteger(n);
        insert->ParamByName("t").SetAsString(t);
        insert->ExecSQL();
    };
    put(1, "um");
    EXPECT_THROW(put(1, "de novo"), EDatabaseError);
    put(2, "");  // the empty text binds a null, not the last run's text
    auto read = Query({"SELECT T FROM TORVA.CHAVE WHERE N = :n"});
    const auto t = [&](int n) {
        read->Close();
        read->ParamByName("n").SetAsInteger(n);
        read->Open();
        return read->IsEmpty() ? QStringLiteral("none") : read->Fields(0).IsNull() ? QStringLiteral("null") : read->Fields(0).AsString();
    };
    EXPECT_EQ(t(1), "um");
    EXPECT_EQ(t(2), "null");
    EXPECT_EQ(t(3), "none");

    database.DetachHandle();
    EXPECT_EQ(sqlite3_next_stmt(host->Handle(), nullptr), nullptr);
    const TarveloHostConnection connection = host->Connection();
    database.AdoptHandle(&connection);
    EXPECT_EQ(t(1), "um");
    put(3, "tres");
    EXPECT_EQ(t(3), "tres");
}

int StatementsOn(sqlite3* db) {
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++count;
    return count;
}

// Within a call a statement stays prepared; as the outermost scope ends,
// by an exception too, none is left on the connection, kept or idle, and
// the queries prepare theirs again.
TEST_F(DatabaseTest, TheOutermostScopeLeavesNoStatementOnTheConnection) {
    auto read = Query({"SELECT :n * 2 FROM DUAL"});
    const auto twice = [&](int n) {
        read->Close();
        read->ParamByName("n").SetAsInteger(n);
        read->Open();
        return read->Fields(0).AsInteger();
    };
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises);
        try {
            const TStatementScope outer;
            EXPECT_EQ(twice(1), 2);
            EXPECT_EQ(Scalar("SELECT 'idle' FROM DUAL"), "idle");
            const int prepared = StatementsOn(host->Handle());
            EXPECT_EQ(prepared, 2);
            {
                const TStatementScope inner;
                EXPECT_EQ(twice(2), 4);
            }
            EXPECT_EQ(StatementsOn(host->Handle()), prepared);  // the inner one left them to the outer
            if (raises) throw EDatabaseError("falha");
        } catch (const EDatabaseError&) {
        }
        EXPECT_EQ(sqlite3_next_stmt(host->Handle(), nullptr), nullptr);
        EXPECT_EQ(twice(3), 6);
        EXPECT_EQ(Scalar("SELECT 'idle' FROM DUAL"), "idle");
    }
}

// A translation is found by its text alone: the same characters in
// another string find it, and a text of the same length that differs is
// translated on its own.
TEST_F(DatabaseTest, ATranslationIsFoundByItsText) {
    QString sql = QStringLiteral("SELECT NVL(NULL, 'um') FROM DUAL");
    const auto run = [&](const QString& text) {
        auto statement = Connection().Prepare(text);
        EXPECT_TRUE(statement->Step());
        TDbValue v;
        statement->ReadRow(&v, 1);
        return QString::fromUtf8(v.p, v.size);
    };
    EXPECT_EQ(run(sql), "um");
    const size_t kept = Connection().KeptTranslations();
    EXPECT_EQ(run(QString(sql.constData(), sql.size())), "um");
    EXPECT_EQ(Connection().KeptTranslations(), kept);
    sql.replace(QStringLiteral("'um'"), QStringLiteral("'ux'"));
    EXPECT_EQ(run(sql), "ux");
    EXPECT_EQ(Connection().KeptTranslations(), kept + 1);
}

// The translations are bounded as the parsed texts are; a text met before
// the cut is translated again.
TEST_F(DatabaseTest, TheTranslationsKeptAreBounded) {
    auto kept = Query({"SELECT NVL(NULL, 'kept') FROM DUAL"});
    kept->Open();
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(Scalar(QStringLiteral("SELECT %1 FROM DUAL").arg(i)), QString::number(i));
    EXPECT_LE(Connection().KeptTranslations(), 1024u);
    kept->Close();
    kept->UnPrepare();
    kept->Open();
    EXPECT_EQ(kept->Fields(0).AsString(), "kept");
    EXPECT_EQ(Scalar("SELECT 5 FROM DUAL"), "5");
}

// A lookup of many rows reads them as numbers and fills no dataset.
TEST_F(DatabaseTest, EachRowsNumbersAreReadWithoutADataset) {
    auto q = Query({"SELECT :n, NULL, '12,5' FROM DUAL UNION ALL SELECT 9, 9, 9 FROM DUAL WHERE :n > 0"});
    std::array<double, 3> row{};
    std::vector<std::array<double, 3>> rows;
    q->ParamByName("n").SetAsInteger(7);
    EXPECT_EQ(q->RowsNumbers(row, [&] { rows.push_back(row); }), 2);
    EXPECT_EQ(rows, (std::vector<std::array<double, 3>>{{7, 0, 12.5}, {9, 9, 9}}));
    EXPECT_FALSE(q->Active());
    std::array<double, 4> wider{};
    EXPECT_THROW(q->RowsNumbers(wider, [] {}), EDatabaseError);
    q->Open();  // the same statement, for a dataset
    EXPECT_EQ(q->RecordCount(), 2);
    auto none = Query({"SELECT 1 FROM DUAL WHERE 1 = 0"});
    EXPECT_EQ(none->RowsNumbers(std::span(row).first(1), [] { ADD_FAILURE() << "a row of none"; }), 0);
}

// Changing temp_store would drop the host's temporary tables; its default
// keeps a large sort out of the process's memory.
TEST_F(DatabaseTest, AnAdoptedConnectionKeepsTheHostsTemporaryStoreAndTables) {
    database.DetachHandle();
    host->Exec("CREATE TEMP TABLE RASCUNHO (X); INSERT INTO RASCUNHO VALUES (1);");
    const TarveloHostConnection connection = host->Connection();
    database.AdoptHandle(&connection);
    EXPECT_EQ(HostScalar("PRAGMA temp_store"), "0");
    EXPECT_EQ(Scalar("SELECT X FROM RASCUNHO"), "1");
    database.DetachHandle();
    EXPECT_EQ(HostScalar("SELECT X FROM RASCUNHO"), "1");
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
