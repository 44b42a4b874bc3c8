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
    // string of the server (its maintenance database). Raises
    // EDatabaseError when the server cannot be reached or lacks orafce.
    static std::unique_ptr<THostServerDatabase> Create(const QString& server);
    // The host's database made on the server from one on SQLite: the same
    // tables, views, indexes, sequences and rows, its dates as timestamps,
    // and the host's packages as functions of their schemas.
    static std::unique_ptr<THostServerDatabase> CopyOf(THostDatabase& lite, const QString& server);
    // Closes its sessions and drops the database.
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
    THostServerDatabase(QString server, QString name) : server_(std::move(server)), name_(std::move(name)) {}
    QString server_;
    QString name_;
    std::vector<PGconn*> sessions_;
};

// The server the tests use (TARVELO_TEST_SERVER, a libpq connection
// string); empty when there is none.
QString TestServer();
