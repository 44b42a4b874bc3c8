// The Oracle semantics the dialect gives, by one table run on each driver:
// SQLite always, PostgreSQL when a server is at hand (TARVELO_TEST_SERVER).

#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Query.h"

#include <QThread>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

const TDateTime Dia = EncodeDate(2026, 12, 17) + EncodeTime(10, 30, 0, 0);

class DriversTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QLatin1String(GetParam()) == u"sqlite3") {
            lite_ = THostDatabase::Create();
            lite_->Exec(QStringLiteral("CREATE TABLE TORVA_FIN.ORDEM_DIALETO (N NUMBER(5), NOME VARCHAR2(10), DIA DATE);"
                                       "INSERT INTO TORVA_FIN.ORDEM_DIALETO VALUES (3, 'tres', %1), (1, 'um', NULL), (2, 'dois', NULL);"
                                       "INSERT INTO main.SEQUENCES (NAME, LAST_VALUE) VALUES ('TORVA_FIN.SEQ_DIALETO', 100);")
                            .arg(Dia, 0, 'g', 17));
            connection_ = lite_->Connection();
        } else {
            if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
            server_ = THostServerDatabase::Create(TestServer());
            server_->Exec(QStringLiteral("CREATE TABLE torva_fin.ordem_dialeto (n numeric(5), nome varchar(10), dia timestamp(0));"
                                         "INSERT INTO torva_fin.ordem_dialeto VALUES (3, 'tres', '2026-12-17 10:30'), (1, 'um', NULL), "
                                         "(2, 'dois', NULL);"
                                         "CREATE SEQUENCE torva_fin.seq_dialeto START 101;"));
            connection_ = server_->Connection();
        }
        database.AdoptHandle(&connection_);
    }

    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>(QStringLiteral("Data_Base"));
        q->SQL.Add(sql);
        return q;
    }

    QStringList Column(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        QStringList values;
        for (; !q->Eof(); q->Next()) values << q->Fields(0).AsString();
        return values;
    }

    std::unique_ptr<THostDatabase> lite_;
    std::unique_ptr<THostServerDatabase> server_;
    TarveloHostConnection connection_{};
    TDatabase database{QStringLiteral("Data_Base")};
};

INSTANTIATE_TEST_SUITE_P(, DriversTest, ::testing::Values("sqlite3", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// Where the engines differ from Oracle in a way the library's statements meet.
TEST_P(DriversTest, OracleAnswersOnEachDriver) {
    struct Case {
        const char* sql;
        const char* expected;
    } const cases[] = {
        {"SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", "1"},  // Oracle's empty text is null
        {"SELECT NVL(NULL, 'x') FROM DUAL", "x"},
        {"SELECT NVL(NOME, '-') FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 1", "um"},
        {"SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro') FROM DUAL", "dois"},
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo"},  // DECODE takes two nulls as equal
        {"SELECT LPAD('7', 3, '0') || RPAD('ab', 4, '*') || LPAD('abcdef', 3) FROM DUAL", "007ab**abc"},
        {"SELECT TO_CHAR(TRUNC(DIA), 'DD/MM/YYYY HH24:MI') FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3", "17/12/2026 00:00"},
        {"SELECT TO_CHAR(DIA + 1, 'DD/MM/YYYY HH24:MI') FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3", "18/12/2026 10:30"},
        {"SELECT TRUNC(DIA) - TRUNC(DIA - 3) FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3", "3"},  // a date less a date is days
        {"SELECT DIA - TRUNC(DIA) FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3", "0,4375"},
        {"SELECT TO_DATE('17/12/2026', 'DD/MM/YYYY') - TO_DATE('14/12/2026 12:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "2,5"},
        {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
        {"SELECT 'x' || 180.00 || '|' || 5.43210 || '|' || N || '|' || NOME || '|' || N / 4 || '|' || -0.5 "
         "FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3",
         "x180|5.4321|3|tres|.75|-.5"},  // a number's text without the zeros of its scale
        {"SELECT COUNT(*) FROM DUAL WHERE NULL || NULL IS NULL", "1"},  // and an empty result is null again
        {"SELECT COUNT(*) FROM TORVA_FIN.ORDEM_DIALETO A, TORVA_FIN.ORDEM_DIALETO B WHERE B.N (+) = A.N + 10", "3"},
        {"SELECT TORVA_FIN.SEQ_DIALETO.NEXTVAL FROM DUAL", "101"},
        {"SELECT SUBSTR('abcdef', 2, 3) || SUBSTR('abcdef', -2) FROM DUAL", "bcdef"},
        {"SELECT UPPER('ágil') FROM DUAL", "ÁGIL"},
        {"SELECT 7 / 2 FROM DUAL", "3,5"},  // Oracle's division is exact
        {"SELECT ROUND(1050 * 3 / 100, 2) FROM DUAL", "31,5"},
        {"SELECT N FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 1 FOR UPDATE", "1"},
        {"SELECT REPLACE('04571-010', '-', '') || REPLACE('a-b', '-') || NVL(REPLACE('-', '-', ''), 'nulo') FROM DUAL",
         "04571010abnulo"},
        // a quoted name in upper case is the unquoted one
        {"SELECT \"NOME\" FROM TORVA_FIN.ORDEM_DIALETO X WHERE X.\"N\" = 2", "dois"},
        {"SELECT \"APELIDO\" FROM (SELECT NOME APELIDO FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 1) Y", "um"},
        // UPPER, LOWER and LIKE of a number take the text TO_CHAR gives it
        {"SELECT UPPER(N / 4) || '|' || LOWER(N) FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3", ".75|3"},
        {"SELECT COUNT(*) FROM TORVA_FIN.ORDEM_DIALETO WHERE N LIKE '3%' OR N * 1.5 LIKE '%.5'", "2"},
        {"SELECT COUNT(*) FROM TORVA_FIN.ORDEM_DIALETO WHERE N NOT LIKE '3' AND UPPER(NOME) LIKE 'D%'", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Column(QString::fromUtf8(c.sql)), QStringList{QString::fromUtf8(c.expected)});
    }
}

// ROWNUM limits the rows as they come, before they are ordered.
TEST_P(DriversTest, RownumComesBeforeTheOrderBy) {
    EXPECT_EQ(Column("SELECT N FROM TORVA_FIN.ORDEM_DIALETO WHERE ROWNUM <= 2 ORDER BY N"), (QStringList{"1", "3"}));
    EXPECT_EQ(Column("SELECT ROWNUM FROM TORVA_FIN.ORDEM_DIALETO ORDER BY N DESC"), (QStringList{"1", "3", "2"}));
}

// Unquoted names come out in upper case, quoted ones as written.
TEST_P(DriversTest, UnquotedNamesAreUpperCase) {
    auto q = Query("SELECT nome apelido, n, dia \"Dia\" FROM torva_fin.ordem_dialeto WHERE n = 3");
    q->Open();
    EXPECT_EQ(q->Fields(0).FieldName(), "APELIDO");
    EXPECT_EQ(q->Fields(1).FieldName(), "N");
    EXPECT_EQ(q->Fields(2).FieldName(), "Dia");
    EXPECT_EQ(q->FieldByName("apelido").AsString(), "tres");
    EXPECT_EQ(q->Fields(1).AsInteger(), 3);
    EXPECT_DOUBLE_EQ(q->Fields(2).AsDateTime(), Dia);
}

// Whole numbers, reals, texts and dates go in as parameters and come back as they went.
TEST_P(DriversTest, TypedParametersAndValues) {
    auto insert = Query("INSERT INTO TORVA_FIN.ORDEM_DIALETO (N, NOME, DIA) VALUES (:n, :nome, :dia)");
    insert->ParamByName("n").SetAsInteger(7);
    insert->ParamByName("nome").SetAsString(QStringLiteral("sete ç"));
    insert->ParamByName("dia").SetAsDateTime(Dia + 1);
    insert->ExecSQL();
    EXPECT_EQ(insert->RowsAffected(), 1);
    auto q = Query("SELECT N, NOME, DIA, N * 0.5 METADE FROM TORVA_FIN.ORDEM_DIALETO WHERE DIA = :dia AND NOME = :nome");
    q->ParamByName("dia").SetAsDateTime(Dia + 1);
    q->ParamByName("nome").SetAsString(QStringLiteral("sete ç"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0).AsInteger(), 7);
    EXPECT_EQ(q->Fields(1).AsString(), "sete ç");
    EXPECT_DOUBLE_EQ(q->Fields(2).AsDateTime(), Dia + 1);
    EXPECT_DOUBLE_EQ(q->Fields(3).AsFloat(), 3.5);
    // The same date alone in the select list and against a date, so typed by its value, and a real beside it
    // where a function takes a number.
    auto datas = Query("SELECT :dia DIA, MOD(:real, 1) REAL FROM TORVA_FIN.ORDEM_DIALETO WHERE DIA < :dia");
    datas->ParamByName("dia").SetAsDateTime(Dia + 2.5);
    datas->ParamByName("real").SetAsFloat(2.25);
    datas->Open();
    EXPECT_DOUBLE_EQ(datas->Fields(0).AsDateTime(), Dia + 2.5);
    EXPECT_EQ(datas->Fields(1).AsString(), "0,25");
    auto dias = Query("SELECT TRUNC(:dia) - TRUNC(DIA) FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3");
    dias->ParamByName("dia").SetAsDateTime(Dia + 2.5);
    dias->Open();
    EXPECT_EQ(dias->Fields(0).AsString(), "2");
    auto nulo = Query("SELECT COUNT(*) FROM TORVA_FIN.ORDEM_DIALETO WHERE NOME = :nome OR :nome IS NULL");
    nulo->ParamByName("nome").SetAsString(QString());  // the empty text is null
    nulo->Open();
    EXPECT_EQ(nulo->Fields(0).AsInteger(), 4);
}

// A private temporary table of Oracle's types keeps a date's time and a number's cents.
TEST_P(DriversTest, APrivateTemporaryTableTakesOraclesTypes) {
    Query("CREATE PRIVATE TEMPORARY TABLE ORA$PTT_DIALETO (N NUMBER NOT NULL, VALOR NUMBER(12,2), NOME VARCHAR2(10), DIA date) "
          "ON COMMIT PRESERVE DEFINITION")
        ->ExecSQL();
    Query("INSERT INTO ORA$PTT_DIALETO SELECT N, N / 4, NOME, DIA FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 3")->ExecSQL();
    auto q = Query("SELECT VALOR, NOME || '|' || TO_CHAR(DIA, 'DD/MM/YYYY HH24:MI') FROM ORA$PTT_DIALETO");
    q->Open();
    EXPECT_DOUBLE_EQ(q->Fields(0).AsFloat(), 0.75);
    EXPECT_EQ(q->Fields(1).AsString(), "tres|17/12/2026 10:30");
}

// A block runs whole or not at all; a statement that fails inside a
// transaction undoes only itself, and the transaction goes on, as on Oracle.
TEST_P(DriversTest, BlocksAndTransactions) {
    Query("BEGIN INSERT INTO TORVA_FIN.ORDEM_DIALETO (N) VALUES (9); UPDATE TORVA_FIN.ORDEM_DIALETO SET NOME = 'nove' "
          "WHERE N = 9; END;")
        ->ExecSQL();
    EXPECT_EQ(Column("SELECT NOME FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 9"), QStringList{"nove"});
    EXPECT_THROW(Query("BEGIN DELETE FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 9; INSERT INTO TORVA_FIN.NADA VALUES (1); END;")->ExecSQL(),
                 EDatabaseError);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 9"), QStringList{"1"});

    database.StartTransaction();
    Query("DELETE FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 9")->ExecSQL();
    try {
        Query("SELECT * FROM TORVA_FIN.NADA")->Open();
        ADD_FAILURE() << "a missing table was read";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(u"SELECT * FROM TORVA_FIN.NADA")) << e.Message().toStdString();  // names the statement
    }
    database.Savepoint(QStringLiteral("antes"));
    Query("DELETE FROM TORVA_FIN.ORDEM_DIALETO WHERE N = 1")->ExecSQL();
    database.RollbackToSavepoint(QStringLiteral("antes"));
    database.Commit();
    EXPECT_EQ(Column("SELECT N FROM TORVA_FIN.ORDEM_DIALETO ORDER BY N"), (QStringList{"1", "2", "3"}));
}

// Nothing stays prepared on the host's connection once the outermost scope
// ends: SQLite's statements are finalised, the server's deallocated.
TEST_P(DriversTest, NothingStaysPreparedAfterAnExport) {
    const auto prepared = [&] {
        if (lite_) {
            int open = 0;
            for (sqlite3_stmt* s = sqlite3_next_stmt(lite_->Handle(), nullptr); s; s = sqlite3_next_stmt(lite_->Handle(), s)) ++open;
            return open;
        }
        PGresult* r = PQexec(server_->Handle(), "SELECT COUNT(*) FROM pg_prepared_statements");
        const int count = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return count;
    };
    {
        TStatementScope scope;
        auto kept = Query("SELECT N FROM TORVA_FIN.ORDEM_DIALETO WHERE N = :n");
        for (int n = 1; n <= 3; ++n) {
            kept->Close();
            kept->ParamByName("n").SetAsInteger(n);
            kept->Open();
        }
        EXPECT_EQ(Column("SELECT COUNT(*) FROM DUAL"), QStringList{"1"});
        EXPECT_EQ(prepared(), 2);  // one a text, used again
    }
    EXPECT_EQ(prepared(), 0);
}

// On the server a round trip is what a statement costs: one a run of a
// statement kept prepared, inside a transaction too, whose savepoint goes
// with it; none of the library's statements is compiled by jit, and the
// host finds its session's jit as it left it once the outermost scope ends.
TEST(PostgresqlDriverTest, OneRoundTripAStatementAndTheHostsJitAsFound) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const auto server = THostServerDatabase::Create(TestServer());
    const TarveloHostConnection connection = server->Connection();
    TDatabase database(QStringLiteral("Data_Base"));
    database.AdoptHandle(&connection);
    const auto jit = [&] {
        PGresult* r = PQexec(server->Handle(), "SHOW jit");
        const QString value = QString::fromLatin1(PQgetvalue(r, 0, 0));
        PQclear(r);
        return value;
    };
    for (const char* host : {"on", "off"}) {
        SCOPED_TRACE(host);
        PQclear(PQexec(server->Handle(), (QByteArray("SET jit = ") + host).constData()));
        {
            TStatementScope exportacao;
            TQuery conta(QStringLiteral("Data_Base"));
            conta.SQL.Add(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 1 = :um"));
            const auto abre = [&] {
                conta.Close();
                conta.ParamByName("um").SetAsInteger(1);
                conta.Open();
            };
            abre();
            EXPECT_EQ(jit(), "off");
            for (const bool transacao : {false, true}) {
                SCOPED_TRACE(transacao);
                if (transacao) database.StartTransaction();
                const std::uint64_t antes = database.RoundTrips();
                abre();
                EXPECT_EQ(database.RoundTrips() - antes, 1u);
                if (transacao) database.Commit();
            }
        }
        EXPECT_EQ(jit(), host);
    }
    // A date the server cannot type from the statement (TRUNC is of a date
    // and of a number) is prepared with its value's type the first time, in
    // the first export and the next: a prepare and a run.
    for (int vez = 0; vez < 2; ++vez) {
        TStatementScope exportacao;
        TQuery dia(QStringLiteral("Data_Base"));
        dia.SQL.Add(QStringLiteral("SELECT TO_CHAR(TRUNC(:dia), 'DD/MM/YYYY HH24:MI') FROM DUAL"));
        dia.ParamByName("dia").SetAsDateTime(Dia);
        const std::uint64_t antes = database.RoundTrips();
        dia.Open();
        EXPECT_EQ(database.RoundTrips() - antes, 3u);  // with the jit's
        EXPECT_EQ(dia.Fields(0).AsString(), "17/12/2026 00:00");
    }
}

// What the server's driver gives as Oracle does, each case read through
// the datasets the forms use.
TEST(PostgresqlDriverTest, OracleAnswersOfTheDriversTypes) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const auto server = THostServerDatabase::Create(TestServer());
    server->Exec(QStringLiteral("CREATE TABLE torva_fin.tipos (inteiro integer, valor numeric(12,2), codigo numeric(5), "
                                "grande numeric(30)); INSERT INTO torva_fin.tipos VALUES (1, 2320.40, 77, 1)"));
    const TarveloHostConnection connection = server->Connection();
    TDatabase database(QStringLiteral("Data_Base"));
    database.AdoptHandle(&connection);
    const auto aberta = [](const QString& sql) {
        auto q = std::make_unique<TQuery>(QStringLiteral("Data_Base"));
        q->SQL.Add(sql);
        q->Open();
        return q;
    };
    // Oracle's user names are upper case
    EXPECT_EQ(aberta("SELECT USER FROM DUAL")->Fields(0).AsString(), "POSTGRES");
    // NUMBER(p,s) as declared: a NUMBER(5) is a whole number, a NUMBER(12,2) a real one
    auto tipos = aberta("SELECT VALOR, CODIGO FROM TORVA_FIN.TIPOS");
    EXPECT_EQ(tipos->Fields(0).DataType(), TFieldType::ftFloat);
    EXPECT_EQ(tipos->Fields(1).DataType(), TFieldType::ftInteger);
    // a real into a whole column is rounded, as Oracle assigns it, not cut
    struct Arredonda {
        double real;
        int inteiro;
    } const arredondados[] = {{2.7, 3}, {2.5, 3}, {-2.5, -3}, {2.4, 2}};
    for (const Arredonda& a : arredondados) {
        SCOPED_TRACE(a.real);
        auto grava = std::make_unique<TQuery>(QStringLiteral("Data_Base"));
        grava->SQL.Add("UPDATE TORVA_FIN.TIPOS SET INTEIRO = :inteiro");
        grava->ParamByName("inteiro").SetAsFloat(a.real);
        grava->ExecSQL();
        EXPECT_EQ(aberta("SELECT INTEIRO FROM TORVA_FIN.TIPOS")->Fields(0).AsInteger(), a.inteiro);
    }
    // numbers past 64 bits are read as the numbers they are
    for (const char* digitos : {"9999999999999999999", "12345678901234567890", "123456789012345678901234567890"}) {
        SCOPED_TRACE(digitos);
        server->Exec(QStringLiteral("UPDATE torva_fin.tipos SET grande = %1").arg(QLatin1String(digitos)));
        EXPECT_DOUBLE_EQ(aberta("SELECT GRANDE FROM TORVA_FIN.TIPOS")->Fields(0).AsFloat(), std::strtod(digitos, nullptr));
    }
}

// A deadlock or a serialization failure is told as a busy database, which
// the user may try again once the other operation ends.
TEST(PostgresqlSessionsTest, ADeadlockAndASerializationFailureAreABusyDatabase) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const auto server = THostServerDatabase::Create(TestServer());
    server->Exec(QStringLiteral("CREATE TABLE torva_fin.lote (n numeric(5) PRIMARY KEY); INSERT INTO torva_fin.lote VALUES (1), (2);"
                                "CREATE FUNCTION torva.serializa() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN "
                                "RAISE EXCEPTION 'could not serialize access' USING ERRCODE = '40001'; END $$"));
    const TarveloHostConnection connection = server->Connection();
    TDatabase database(QStringLiteral("Data_Base"));
    database.AdoptHandle(&connection);
    const auto trava = [](int n) {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(QStringLiteral("UPDATE TORVA_FIN.LOTE SET N = N WHERE N = %1").arg(n));
        q.ExecSQL();
    };
    const auto ocupado = [](const std::function<void()>& passo) {
        try {
            passo();
        } catch (const EDatabaseError& e) {
            return e.Message().startsWith(u"O banco de dados está ocupado por outra operação");
        }
        return false;
    };
    EXPECT_TRUE(ocupado([] {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add("SELECT TORVA.SERIALIZA() FROM DUAL");
        q.Open();
    }));
    // The server looks for a deadlock on a timer that libfaketime holds up.
    if (qEnvironmentVariableIsSet("FAKETIME")) GTEST_SKIP() << "a shifted clock: the server finds no deadlock";
    // the library's session finds the deadlock first and is the one undone
    PQclear(PQexec(server->Handle(), "SET deadlock_timeout = '100ms'"));
    PGconn* outra = server->NewSession();
    PQclear(PQexec(outra, "SET deadlock_timeout = '1min'"));
    database.StartTransaction();
    trava(1);
    PQclear(PQexec(outra, "BEGIN; UPDATE torva_fin.lote SET n = n WHERE n = 2"));
    ASSERT_EQ(PQsendQuery(outra, "UPDATE torva_fin.lote SET n = n WHERE n = 1"), 1);
    QThread::msleep(200);
    EXPECT_TRUE(ocupado([&] { trava(2); }));
    database.Rollback();
    while (PGresult* r = PQgetResult(outra)) PQclear(r);
    PQclear(PQexec(outra, "ROLLBACK"));
}

// Two sessions on the server, as two workstations: a reader never waits
// for a writer and sees what was committed; a row lock (FOR UPDATE) waits
// for the writer's commit and then sees its mark.
TEST(PostgresqlSessionsTest, ARowLockWaitsForTheWritersCommitAndSeesItsMark) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const auto server = THostServerDatabase::Create(TestServer());
    server->Exec(QStringLiteral("CREATE TABLE torva_fin.lote (n numeric(5) PRIMARY KEY, situacao varchar(1)); "
                                "INSERT INTO torva_fin.lote VALUES (9, 'A')"));
    const TarveloHostConnection connection = server->Connection();
    TDatabase database(QStringLiteral("Data_Base"));
    database.AdoptHandle(&connection);
    PGconn* outra = server->NewSession();
    const auto valor = [&](const char* sql) {
        PGresult* r = PQexec(outra, sql);
        const QString v = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return v;
    };

    database.StartTransaction();
    TQuery marca(QStringLiteral("Data_Base"));
    marca.SQL.Add("UPDATE TORVA_FIN.LOTE SET SITUACAO = 'E' WHERE N = 9 AND SITUACAO = 'A'");
    marca.ExecSQL();
    EXPECT_EQ(valor("SELECT situacao FROM torva_fin.lote WHERE n = 9"), "A");  // read committed, without waiting

    ASSERT_EQ(PQsendQuery(outra, "BEGIN; SELECT situacao FROM torva_fin.lote WHERE n = 9 FOR UPDATE"), 1);
    QThread::msleep(300);
    ASSERT_EQ(PQconsumeInput(outra), 1);
    EXPECT_EQ(PQisBusy(outra), 1);  // waits on the first session's row lock
    database.Commit();
    QString vista;
    while (PGresult* r = PQgetResult(outra)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK) vista = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    EXPECT_EQ(vista, "E");  // and then sees its mark
    PQclear(PQexec(outra, "ROLLBACK"));
}

// What ends a statement on the session is told as what happened: the
// server's time for a statement, a DateStyle that writes dates otherwise
// than the session needs, a transaction failed before (the statement
// named), the session lost.
TEST(PostgresqlSessionsTest, EachFailureOfTheSessionIsToldAsWhatHappened) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const auto server = THostServerDatabase::Create(TestServer());
    PGconn* sessao = server->NewSession();
    const TarveloHostConnection connection{"postgresql", sessao};
    TDatabase database(QStringLiteral("Data_Base"));
    database.AdoptHandle(&connection);
    const auto doSistema = [&](const char* sql) { PQclear(PQexec(sessao, sql)); };
    // The server's own words when statement_timeout stops a statement, whatever its clock does.
    server->Exec(QStringLiteral("CREATE FUNCTION public.passa_do_tempo() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN"
                                " RAISE EXCEPTION USING ERRCODE = 'query_canceled',"
                                " MESSAGE = 'canceling statement due to statement timeout'; END $$"));
    const struct {
        const char* caso;
        const char* antes;  // the host's, on the session
        const char* sql;
        std::vector<const char*> dito;
        const char* depois;
    } casos[] = {
        {"timeout", "", "SELECT PUBLIC.PASSA_DO_TEMPO() FROM DUAL",
         {"passou do tempo que o servidor permite a um comando", "statement_timeout", "SELECT PUBLIC.PASSA_DO_TEMPO() FROM DUAL"},
         ""},
        {"datestyle", "SET DateStyle = 'SQL, DMY'", "SELECT TO_DATE('15/12/2026', 'DD/MM/YYYY') D FROM DUAL",
         {"com DateStyle = SQL, DMY", "deve ter DateStyle = ISO, DMY"}, "SET DateStyle = 'ISO, DMY'"},
        {"transacao_falha", "BEGIN; SELECT 1/0", "SELECT 1 FROM DUAL",
         {"já falhou num comando anterior", "ROLLBACK", "SELECT 1 FROM DUAL"}, "ROLLBACK"},
    };
    for (const auto& c : casos) {
        doSistema(c.antes);
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(QString::fromLatin1(c.sql));
        try {
            q.Open();
            ADD_FAILURE() << c.caso << ": no error";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.Message().contains(QStringLiteral("ocupado"))) << c.caso << ": " << e.what();
            for (const char* parte : c.dito) EXPECT_TRUE(e.Message().contains(QString::fromUtf8(parte))) << c.caso << ": " << e.what();
        }
        doSistema(c.depois);
    }
    PGconn* outra = server->NewSession();
    PQclear(PQexec(outra, ("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(sessao)) + ")").c_str()));
    QThread::msleep(100);
    TQuery q(QStringLiteral("Data_Base"));
    q.SQL.Add(QStringLiteral("SELECT 1 FROM DUAL"));
    try {
        q.Open();
        ADD_FAILURE() << "a lost session answered";
    } catch (const EConnectionLost& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("A conexão com o servidor do banco de dados caiu ("))) << e.what();
    }
    database.DetachHandle();
}

}  // namespace
