#pragma once
// The host's database on a PostgreSQL server with orafce, the stand-in for
// the product's Oracle server where several workstations meet: a database
// of its own on the server, made fresh, with Oracle's functions, the
// product's schemas and the session's settings the host's connections take.

#include "platform/db/TarveloHostConnection.h"

#include <QString>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
class THostDatabase;

class THostServerDatabase {
public:
    // An empty database with orafce, the product's schemas and Oracle's
    // date arithmetic (server/oracle.sql). `server` is a libpq connection
    // string of the server (its maintenance database). Without a name the
    // database is the process's own, dropped with this object; one made
    // under a name outlives it, till Drop. Raises EDatabaseError when the
    // server cannot be reached or lacks orafce.
    static std::unique_ptr<THostServerDatabase> Create(const QString& server, const QString& name = {});
    // The host's database made on the server from one on SQLite: the same
    // tables, views, indexes, sequences and rows, its dates as timestamps,
    // and the host's packages as functions of their schemas.
    static std::unique_ptr<THostServerDatabase> CopyOf(THostDatabase& lite, const QString& server, const QString& name = {});
    // A database made before under its name, left on the server.
    static std::unique_ptr<THostServerDatabase> Open(const QString& server, const QString& name);
    static bool Exists(const QString& server, const QString& name);
    // Drops a database made under its name, whoever is still on it.
    static void Drop(const QString& server, const QString& name);
    // Closes its sessions, and drops the database when it is the process's own.
    ~THostServerDatabase();

    // The first session, the one the host hands over.
    PGconn* Handle() const { return sessions_.front(); }
    TarveloHostConnection Connection() const { return {"postgresql", Handle()}; }
    // Another session on the database, as another workstation's; closed
    // with the database.
    PGconn* NewSession();
    // Runs statements of PostgreSQL's own dialect on the first session.
    void Exec(const QString& sql);
    // The server's clock, which SYSDATE reads on every later session; the
    // machine's when empty.
    void SetClock(const QString& timestamp);
    const QString& Name() const { return name_; }

private:
    THostServerDatabase(QString server, QString name, bool own) : server_(std::move(server)), name_(std::move(name)), own_(own) {}
    QString server_;
    QString name_;
    bool own_;
    std::vector<PGconn*> sessions_;
};

// The server the tests use (TARVELO_TEST_SERVER, a libpq connection
// string); empty when there is none.
QString TestServer();
