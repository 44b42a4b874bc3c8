#include "platform/db/sqlite/OracleServer.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/sqlite/OracleFunctions.h"
#include "platform/db/sqlite/SqliteErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

namespace {

// What a session of the server keeps: its user and the last value each
// sequence gave it. The values given survive a rollback, so that a
// sequence never gives one twice.
struct TServerSession {
    QByteArray user;
    QHash<QString, qint64> given;
};

void Exec(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseSqliteError(db, sql);
}

QString TextArg(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))).trimmed().toUpper();
}

std::function<TDateTime()>& ServerClock() {
    static std::function<TDateTime()> clock;
    return clock;
}

void SysDate(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_double(ctx, ServerClock() ? ServerClock()() : Now());
}

void User(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* session = static_cast<TServerSession*>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, session->user.constData(), int(session->user.size()), SQLITE_TRANSIENT);
}

void NextVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* session = static_cast<TServerSession*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString name = TextArg(argv[0]);
    sqlite3_stmt* read = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, "SELECT LAST_VALUE, INCREMENT_BY FROM main.SEQUENCES WHERE NAME = ?1", -1, &read,
                                          nullptr);
        rc != SQLITE_OK)
        return FailAsStatement(ctx, db, rc);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(read, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (const int rc = sqlite3_step(read); rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            sqlite3_result_error(ctx, QStringLiteral("ORA-02289: sequence does not exist: %1").arg(name).toUtf8().constData(), -1);
        else
            FailAsStatement(ctx, db, rc);
        sqlite3_finalize(read);
        return;
    }
    const qint64 increment = sqlite3_column_int64(read, 1);
    const qint64 value = std::max(sqlite3_column_int64(read, 0), session->given.value(name, 0)) + increment;
    sqlite3_finalize(read);
    sqlite3_stmt* write = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, "UPDATE main.SEQUENCES SET LAST_VALUE = ?2 WHERE NAME = ?1", -1, &write, nullptr);
        rc != SQLITE_OK)
        return FailAsStatement(ctx, db, rc);
    sqlite3_bind_text(write, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(write, 2, value);
    const int rc = sqlite3_step(write);
    if (rc != SQLITE_DONE) FailAsStatement(ctx, db, rc);
    sqlite3_finalize(write);
    if (rc != SQLITE_DONE) return;
    session->given.insert(name, value);
    sqlite3_result_int64(ctx, value);
}

void CurrVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* session = static_cast<TServerSession*>(sqlite3_user_data(ctx));
    const QString name = TextArg(argv[0]);
    const auto it = session->given.constFind(name);
    if (it == session->given.cend()) {
        const QString message = QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name);
        sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
        return;
    }
    sqlite3_result_int64(ctx, *it);
}

void InstallServer(sqlite3* db, const QString& user) {
    auto* session = new TServerSession{user.toUpper().toUtf8(), {}};
    // The session lives as long as this function: the connection frees it.
    sqlite3_create_function_v2(db, "ORACLE$SESSION", 0, SQLITE_UTF8, session,
                               [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr,
                               [](void* p) { delete static_cast<TServerSession*>(p); });
    sqlite3_create_function(db, "SYSDATE", 0, SQLITE_UTF8, nullptr, SysDate, nullptr, nullptr);
    sqlite3_create_function(db, "USER", 0, SQLITE_UTF8, session, User, nullptr, nullptr);
    sqlite3_create_function(db, "NEXTVAL", 1, SQLITE_UTF8, session, NextVal, nullptr, nullptr);
    sqlite3_create_function(db, "CURRVAL", 1, SQLITE_UTF8, session, CurrVal, nullptr, nullptr);
    RegisterOracleFunctions(db);
    Exec(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // A double-quoted name is always a name, never a text, as in Oracle.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A database made before is only read, so a process opening it beside a
    // running one waits on no write lock; a new one gets DUAL and the
    // sequences in one transaction (4 of the demo's fsync calls, not 12).
    if (!SqliteRows(db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'SEQUENCES'")).isEmpty()) return;
    Exec(db, QStringLiteral("BEGIN"));
    try {
        Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.DUAL (DUMMY VARCHAR2(1))"));
        Exec(db, QStringLiteral("INSERT INTO main.DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM main.DUAL)"));
        Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.SEQUENCES (NAME TEXT PRIMARY KEY, "
                                "LAST_VALUE INTEGER NOT NULL DEFAULT 0, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)"));
        Exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace

void SetServerClock(std::function<TDateTime()> clock) { ServerClock() = std::move(clock); }

namespace {
// The main database of a folder; every schema is a file beside it.
const QString MainDatabase = QStringLiteral("MAIN");
QString DatabaseFile(const QDir& dir, const QString& name) { return dir.filePath(name + QStringLiteral(".db")); }
}  // namespace

bool OracleDatabaseExists(const QString& folder) { return QFileInfo(DatabaseFile(QDir(folder), MainDatabase)).isFile(); }

sqlite3* OpenOracleDatabase(const QString& folder, const QString& user) {
    const bool inMemory = folder.isEmpty();
    const QDir dir(folder);
    if (!inMemory && !dir.exists() && !QDir().mkpath(folder))
        throw EDatabaseError(QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(folder));
    auto file = [&](const QString& name) {
        return inMemory ? QStringLiteral(":memory:") : DatabaseFile(dir, name);
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file(MainDatabase).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(folder, message));
    }
    sqlite3_busy_timeout(db, BusyTimeoutMilliseconds);
    try {
        for (const QString& schema : OracleSchemas())
            Exec(db, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(QString(file(schema)).replace(QStringLiteral("'"), QStringLiteral("''")), schema));
        InstallServer(db, user);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

namespace {

// The statements a trigger on a table runs for its new row.
QString ColumnChecks(sqlite3* db, const QString& schema, const QString& table) {
    const QList<QStringList> columns =
        SqliteRows(db, QStringLiteral("SELECT name, type FROM pragma_table_info('%1', '%2')").arg(table, schema));
    QStringList numbers, dates;
    for (const QStringList& column : columns) {
        const QString type = column[1].toUpper();
        if (type.startsWith(u"NUMBER") || type.startsWith(u"INT") || type.startsWith(u"FLOAT")) numbers << column[0];
        if (type == u"DATE") dates << column[0];
    }
    QString body;
    // The session's decimal character is the comma; TO_NUMBER refuses what is no number.
    for (const QString& n : numbers)
        body += QStringLiteral("UPDATE \"%1\" SET \"%2\" = TO_NUMBER(REPLACE(\"%2\", ',', '.')) WHERE rowid = NEW.rowid AND typeof(\"%2\") = 'text';")
                    .arg(table, n);
    for (const QString& d : dates)
        body += QStringLiteral("UPDATE \"%1\" SET \"%2\" = TO_DATE(\"%2\") WHERE rowid = NEW.rowid AND typeof(\"%2\") = 'text';")
                    .arg(table, d);
    return body;
}

}  // namespace

void AddOracleColumnChecks(sqlite3* db) {
    for (const QString& schema : OracleSchemas()) {
        const QList<QStringList> tables =
            SqliteRows(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'").arg(schema));
        for (const QStringList& row : tables) {
            const QString& table = row[0];
            const QString body = ColumnChecks(db, schema, table);
            if (body.isEmpty()) continue;
            for (const char* event : {"INSERT", "UPDATE"})
                Exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.\"%2$ORACLE_%3\" AFTER %3 ON \"%2\" BEGIN %4 END")
                             .arg(schema, table, QLatin1String(event), body));
        }
    }
}

QSet<QString> RegisteredPackageFunctions(sqlite3* db) {
    QSet<QString> names;
    for (const QStringList& row : SqliteRows(db, QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE name LIKE '%$%'"))) {
        const QString name = row[0].toUpper();
        if (!name.startsWith(QStringLiteral("ORACLE$"))) names.insert(QString(name).replace(u'$', u'.'));
    }
    return names;
}
