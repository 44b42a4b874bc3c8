#include "hostsim/HostServer.h"

#include "platform/core/Exceptions.h"
#include "platform/db/postgresql/PgConnection.h"
#include "platform/db/sqlite/OracleServer.h"

#include <QCoreApplication>
#include <atomic>
#include <libpq-fe.h>

namespace {

// The settings of every session on the database, as the product's
// sessions take Oracle's: Oracle's functions found before PostgreSQL's,
// dates read day first, the server's clock in the zone of the machine.
const char SessionOptions[] = "-c search_path=oracle,\"$user\",public,pg_catalog -c DateStyle=ISO,DMY";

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

QString WithDatabase(const QString& server, const QString& database) {
    return server + QStringLiteral(" dbname=%1 options='%2'").arg(database, QLatin1String(SessionOptions));
}

}  // namespace

std::unique_ptr<THostServerDatabase> THostServerDatabase::Create(const QString& server) {
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("tarvelo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* admin = Connect(server);
    try {
        PQclear(PgExec(admin, ("DROP DATABASE IF EXISTS " + name).toUtf8()));
        // Texts in UTF-8, upper and lower case of every letter as Oracle's; sorted by their bytes, as on SQLite.
        PQclear(PgExec(admin, ("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'").toUtf8()));
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    std::unique_ptr<THostServerDatabase> db(new THostServerDatabase(server, name));
    db->NewSession();
    QString schemas;
    for (const QString& schema : OracleSchemas()) schemas += QStringLiteral("CREATE SCHEMA %1;").arg(schema);
    db->Exec(QStringLiteral("CREATE EXTENSION orafce;") + schemas);
    return db;
}

THostServerDatabase::~THostServerDatabase() {
    for (PGconn* session : sessions_) PQfinish(session);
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
