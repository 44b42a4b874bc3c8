#include "hostsim/HostServer.h"

#include "hostsim/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/db/postgresql/PgConnection.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/sqlite/SqliteErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The settings of every session on the database, as the product's
// sessions take Oracle's: Oracle's functions found before PostgreSQL's,
// dates read day first, the server's clock in the zone of the machine.
const char SessionOptions[] = "-c search_path=host,oracle,\"$user\",public,pg_catalog -c DateStyle=ISO,DMY";

PGconn* Connect(const QString& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw EDatabaseError(QStringLiteral("Servidor PostgreSQL inacessível: %1").arg(reason));
    }
    PQclear(PgExec(conn, "SET client_min_messages = warning"));
    return conn;
}

// Runs the work on a session of the server's maintenance database.
void AsAdmin(const QString& server, const std::function<void(PGconn*)>& work) {
    PGconn* admin = Connect(server);
    try {
        work(admin);
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
}

QString Script(const QString& resource) {
    QFile script(resource);
    if (!script.open(QIODevice::ReadOnly)) throw EDatabaseError(QStringLiteral("Script não encontrado: %1").arg(resource));
    return QString::fromUtf8(script.readAll());
}

QString WithDatabase(const QString& server, const QString& database) {
    return server + QStringLiteral(" dbname=%1 options='%2'").arg(database, QLatin1String(SessionOptions));
}

}  // namespace

std::unique_ptr<THostServerDatabase> THostServerDatabase::Create(const QString& server, const QString& name) {
    static std::atomic<int> made{0};
    const bool own = name.isEmpty();
    const QString database = own ? QStringLiteral("tarvelo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made) : name;
    AsAdmin(server, [&](PGconn* admin) {
        PQclear(PgExec(admin, ("DROP DATABASE IF EXISTS " + database).toUtf8()));
        // Texts in UTF-8, upper and lower case of every letter as Oracle's; sorted by their bytes, as on SQLite.
        PQclear(PgExec(admin, ("CREATE DATABASE " + database + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'").toUtf8()));
    });
    std::unique_ptr<THostServerDatabase> db(new THostServerDatabase(server, database, own));
    db->NewSession();
    QString schemas;
    for (const QString& schema : OracleSchemas()) schemas += QStringLiteral("CREATE SCHEMA %1;").arg(schema);
    db->Exec(QStringLiteral("CREATE EXTENSION orafce;") + schemas);
    db->Exec(Script(QStringLiteral(":/hostsim/server/oracle.sql")));
    return db;
}

std::unique_ptr<THostServerDatabase> THostServerDatabase::Open(const QString& server, const QString& name) {
    std::unique_ptr<THostServerDatabase> db(new THostServerDatabase(server, name, false));
    db->NewSession();
    return db;
}

bool THostServerDatabase::Exists(const QString& server, const QString& name) {
    bool found = false;
    AsAdmin(server, [&](PGconn* admin) {
        const QByteArray name8 = name.toUtf8();
        const char* values[] = {name8.constData()};
        PGresult* rows = PQexecParams(admin, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(rows) != PGRES_TUPLES_OK) RaisePgError(admin, rows, QStringLiteral("pg_database"));
        found = PQntuples(rows) > 0;
        PQclear(rows);
    });
    return found;
}

void THostServerDatabase::Drop(const QString& server, const QString& name) {
    AsAdmin(server, [&](PGconn* admin) { PQclear(PgExec(admin, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").toUtf8())); });
}

THostServerDatabase::~THostServerDatabase() {
    for (PGconn* session : sessions_) PQfinish(session);
    if (!own_) return;
    PGconn* admin = PQconnectdb(server_.toUtf8().constData());
    if (PQstatus(admin) == CONNECTION_OK) PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").toUtf8().constData()));
    PQfinish(admin);
}

PGconn* THostServerDatabase::NewSession() {
    sessions_.push_back(Connect(WithDatabase(server_, name_)));
    return sessions_.back();
}

void THostServerDatabase::Exec(const QString& sql) { PQclear(PgExec(Handle(), sql.toUtf8())); }

QString TestServer() { return qEnvironmentVariable("TARVELO_TEST_SERVER"); }

namespace {

// An Oracle column type as the server's.
QString ServerType(const QString& declared) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([A-Z0-9_ ]+?)\s*(\(.*\))?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(declared.toUpper());
    const QString type = m.captured(1), size = m.captured(2);
    if (type == u"NUMBER" || type == u"NUMERIC" || type == u"DECIMAL") return QStringLiteral("numeric") + size;
    if (type == u"VARCHAR2" || type == u"VARCHAR") return size.isEmpty() ? QStringLiteral("text") : QStringLiteral("varchar") + size;
    if (type == u"CHAR") return QStringLiteral("char") + size;
    if (type == u"DATE") return QStringLiteral("timestamp(0)");
    if (type == u"BLOB" || type == u"LONG RAW" || type == u"RAW") return QStringLiteral("bytea");
    if (type == u"INTEGER" || type == u"INT") return QStringLiteral("bigint");
    if (type == u"FLOAT" || type == u"REAL") return QStringLiteral("double precision");
    return QStringLiteral("text");
}

// The expression of a generated column, from the table's CREATE text.
QString GeneratedExpression(const QString& create, const QString& column) {
    const QRegularExpression head(QStringLiteral(R"(\b%1\b[^,]*?GENERATED\s+ALWAYS\s+AS\s*\()").arg(column),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(create);
    if (!m.hasMatch()) throw EDatabaseError(QStringLiteral("Coluna gerada sem expressão: %1").arg(column));
    int depth = 1;
    qsizetype i = m.capturedEnd();
    const qsizetype start = i;
    for (; i < create.size() && depth > 0; ++i) depth += create[i] == u'(' ? 1 : create[i] == u')' ? -1 : 0;
    return create.mid(start, i - start - 1);
}

struct TColumn {
    QString name, type;
    bool date = false, blob = false, generated = false;
};

// A value of a SQLite row as COPY's text format writes it.
QByteArray CopyText(sqlite3_stmt* row, int column, const TColumn& c) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return "\\N";
    if (c.date) return PgTimestampText(sqlite3_column_double(row, column));
    if (c.blob) {
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(row, column)), sqlite3_column_bytes(row, column));
        return "\\\\x" + bytes.toHex();
    }
    QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(row, column)));
    text.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return text;
}

void CopyRows(PGconn* conn, sqlite3* lite, const QString& table, const std::vector<TColumn>& columns) {
    QStringList names;
    for (const TColumn& c : columns)
        if (!c.generated) names << c.name;
    if (names.isEmpty()) return;
    sqlite3_stmt* select = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), table).toUtf8();
    if (sqlite3_prepare_v2(lite, sql.constData(), -1, &select, nullptr) != SQLITE_OK) RaiseSqliteError(lite, QString::fromUtf8(sql));
    const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, names.join(u',')).toUtf8();
    PGresult* started = PQexec(conn, copy.constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        sqlite3_finalize(select);
        RaisePgError(conn, started, QString::fromUtf8(copy));
    }
    PQclear(started);
    std::vector<const TColumn*> copied;
    for (const TColumn& c : columns)
        if (!c.generated) copied.push_back(&c);
    QByteArray data;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (size_t k = 0; k < copied.size(); ++k) {
            if (k) data += '\t';
            data += CopyText(select, int(k), *copied[k]);
        }
        data += '\n';
    }
    sqlite3_finalize(select);
    PQputCopyData(conn, data.constData(), int(data.size()));
    PQputCopyEnd(conn, nullptr);
    PGresult* done = PQgetResult(conn);
    const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
    if (!ok) RaisePgError(conn, done, QString::fromUtf8(copy));
    PQclear(done);
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
}

}  // namespace

std::unique_ptr<THostServerDatabase> THostServerDatabase::CopyOf(THostDatabase& lite, const QString& server, const QString& name) {
    std::unique_ptr<THostServerDatabase> db = Create(server, name);
    QStringList views, indexes;
    db->Exec(QStringLiteral("BEGIN"));
    for (const QString& schema : OracleSchemas()) {
        QList<QStringList> objects;  // type, name, sql
        lite.Query(QStringLiteral("SELECT TYPE, NAME, SQL FROM %1.SQLITE_SCHEMA WHERE SQL IS NOT NULL ORDER BY ROWID").arg(schema),
                   [&](const QStringList& row) { objects << row; });
        for (const QStringList& object : objects) {
            const QString table = schema + u'.' + object[1];
            if (object[0] == u"view") {
                views << QStringLiteral("SET search_path = %1, oracle, public, pg_catalog; CREATE VIEW %2 AS %3; RESET search_path;")
                             .arg(schema, table, object[2].mid(object[2].indexOf(QStringLiteral(" AS"), 0, Qt::CaseInsensitive) + 3));
                continue;
            }
            if (object[0] == u"index") {
                static const QRegularExpression index(QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:\w+\.)?(\w+)\s+ON\s+(\w+)\s*(\(.*\))\s*$)"),
                                                      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
                const QRegularExpressionMatch m = index.match(object[2]);
                if (!m.hasMatch()) throw EDatabaseError(QStringLiteral("Índice que o servidor não recebe: %1").arg(object[2]));
                indexes << QStringLiteral("CREATE %1INDEX %2 ON %3.%4 %5;").arg(m.captured(1), m.captured(2), schema, m.captured(3), m.captured(4));
                continue;
            }
            if (object[0] != u"table") continue;
            std::vector<TColumn> columns;
            QStringList definitions, keys;
            QList<QStringList> info;  // name, type, notnull, default, pk, hidden
            lite.Query(QStringLiteral("SELECT NAME, TYPE, \"NOTNULL\", DFLT_VALUE, PK, HIDDEN FROM PRAGMA_TABLE_XINFO('%1', '%2') ORDER BY CID")
                           .arg(object[1], schema),
                       [&](const QStringList& row) { info << row; });
            std::vector<std::pair<int, QString>> primary;
            for (const QStringList& c : info) {
                TColumn column{c[0], ServerType(c[1])};
                column.date = column.type.startsWith(u"timestamp");
                column.blob = column.type == u"bytea";
                column.generated = c[5] == u"2" || c[5] == u"3";
                QString definition = column.name + u' ' + column.type;
                if (column.generated) definition += QStringLiteral(" GENERATED ALWAYS AS (%1) STORED").arg(GeneratedExpression(object[2], column.name));
                if (!c[3].isEmpty() && !column.generated) definition += QStringLiteral(" DEFAULT ") + c[3];
                if (c[2] == u"1") definition += QStringLiteral(" NOT NULL");
                if (c[4].toInt() > 0) primary.emplace_back(c[4].toInt(), column.name);
                definitions << definition;
                columns.push_back(column);
            }
            std::sort(primary.begin(), primary.end());
            for (const auto& [order, name] : primary) keys << name;
            if (!keys.isEmpty()) definitions << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u','));
            db->Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(u", ")));
            CopyRows(db->Handle(), lite.Handle(), table, columns);
        }
    }
    lite.Query(QStringLiteral("SELECT NAME, LAST_VALUE, INCREMENT_BY FROM main.SEQUENCES"), [&](const QStringList& row) {
        const qint64 next = row[1].toLongLong() + row[2].toLongLong();
        db->Exec(QStringLiteral("CREATE SEQUENCE %1 INCREMENT BY %2 MINVALUE 0 START WITH %3").arg(row[0], row[2]).arg(next));
    });
    db->Exec(views.join(u'\n') + indexes.join(u'\n'));
    db->Exec(Script(QStringLiteral(":/hostsim/server/packages.sql")));
    db->Exec(QStringLiteral("COMMIT"));
    // A copy's tables are new to the planner: without their statistics it
    // takes the credit list's filter on 10,000 credits for a few rows.
    db->Exec(QStringLiteral("ANALYZE"));
    return db;
}

void THostServerDatabase::SetClock(const QString& timestamp) {
    Exec(QStringLiteral("ALTER DATABASE %1 SET host.relogio = '%2'").arg(name_, timestamp));
    for (PGconn* session : sessions_) PQclear(PgExec(session, ("SET host.relogio = '" + timestamp + "'").toUtf8()));
}
