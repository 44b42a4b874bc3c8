#pragma once
// The connection driver on PostgreSQL (libpq), the stand-in for the
// product's Oracle server where several workstations meet. Statements
// arrive in the Oracle dialect and are translated for PostgreSQL with
// orafce; each is prepared on the server as it first runs, with the types
// of its parameters the server infers, and a finished one is kept for the
// next statement of the same text until the connection's idle statements
// are finalised, when every one is deallocated.

#include "platform/db/Driver.h"
#include "platform/db/oracle/OracleDialect.h"

#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

// The connection as the driver talks over it: every call that waits for the
// server's answer is one round trip, counted, the unit of cost on a server
// a network away.
class TPgLink {
public:
    explicit TPgLink(PGconn* conn) : conn_(conn) {}
    PGconn* Conn() const { return conn_; }
    std::uint64_t RoundTrips() const { return roundTrips_; }
    PGresult* Exec(const char* sql);
    // Commands sent one after another and answered together, in one round
    // trip: each one's result in their order, the caller's; those after one
    // that failed come back aborted. Each send is a PQsend call.
    std::vector<PGresult*> Together(const std::vector<std::function<int(PGconn*)>>& sends);

private:
    PGconn* conn_;
    std::uint64_t roundTrips_ = 0;
};

// A statement prepared on the server under its own name, with the types
// the server gave its parameters, and the layout a reader made of its
// columns.
struct TPgPrepared {
    QByteArray name;
    std::vector<Oid> paramTypes;
    std::shared_ptr<const TColumnLayout> layout;
};

// The server's prepared statements not in use, by their text; every one
// is deallocated as the connection's idle statements are finalised.
class TPgStatementCache {
public:
    explicit TPgStatementCache(std::shared_ptr<TPgLink> link) : link_(std::move(link)) {}
    ~TPgStatementCache() { Clear(); }
    TPgStatementCache(const TPgStatementCache&) = delete;
    TPgStatementCache& operator=(const TPgStatementCache&) = delete;

    // A kept statement of that text, or none (an empty name).
    TPgPrepared Take(const QByteArray& sql);
    void Give(const QByteArray& sql, TPgPrepared prepared);
    // A name no statement of the connection has: the host's own queries
    // and the plug-in's each keep a cache on the one connection, so the
    // cache's address is in it.
    QByteArray NewName() { return "tarvelo_" + QByteArray::number(quintptr(this), 16) + '_' + QByteArray::number(++named_); }
    // Deallocates a statement that is not to be kept.
    void Deallocate(const TPgPrepared& prepared);
    size_t Size() const { return size_t(idle_.size()); }
    // The parameters' types a text took on its server's second try, for its
    // next prepare; none when the server inferred them at once.
    std::vector<Oid> TypesOf(const QByteArray& sql) const;
    void KeepTypes(const QByteArray& sql, std::vector<Oid> types);
    // Deallocates every kept statement, in one round trip with the commands
    // given, which go first.
    void Clear(const QByteArray& before = {});

private:
    std::shared_ptr<TPgLink> link_;
    QMultiHash<QByteArray, TPgPrepared> idle_;
    static constexpr qsizetype TypesKept = 1024;  // as many as the translations
    QHash<QByteArray, std::vector<Oid>> types_;
    quint64 named_ = 0;
};

class TPgConnection : public TDbConnection {
public:
    // The host's connection: used, never closed.
    static std::unique_ptr<TPgConnection> Borrow(PGconn* conn);
    ~TPgConnection() override;

    std::unique_ptr<TDbStatement> Prepare(const QString& sql) override;
    bool InTransaction() const override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void Savepoint(const QString& name) override;
    void RollbackToSavepoint(const QString& name) override;
    // The host's jit setting comes back with the deallocations.
    void FinalizeIdle() override;
    QStringList Lacking(const QStringList& schemas, const QStringList& functions) override;
    std::uint64_t RoundTrips() const override { return link_->RoundTrips(); }

    PGconn* Handle() const { return link_->Conn(); }
    size_t CachedStatements() const { return cache_->Size(); }

private:
    explicit TPgConnection(PGconn* conn);
    const TTranslation& Translated(const QString& sql);

    // A command of PostgreSQL's own dialect; raises EDatabaseError naming it.
    void Command(const QByteArray& sql);
    // The library's statements are short and run often: compiling them costs
    // more than it saves. The host's setting is kept to be given back.
    void TurnJitOff();
    QByteArray RestoreJit();

    std::shared_ptr<TPgLink> link_;
    std::shared_ptr<TPgStatementCache> cache_;
    static constexpr size_t TranslationsKept = 1024;  // as many as the parsed texts of the queries
    QHash<QString, TTranslation> translations_;
    TDialectCatalog catalog_;
    bool catalogLoaded_ = false;
    QByteArray hostJit_;  // the host's jit while the library's is off; empty when it is the host's
};

#include "platform/core/DateTime.h"

// A TDateTime as the server reads a timestamp.
QByteArray PgTimestampText(TDateTime value);
// Runs a statement of PostgreSQL's own dialect on the connection; raises
// EDatabaseError naming it when it fails. The result is the caller's.
PGresult* PgExec(PGconn* conn, const QByteArray& sql);
// Raises EDatabaseError with the server's message, naming the statement.
[[noreturn]] void RaisePgError(PGconn* conn, const PGresult* result, const QString& context);
