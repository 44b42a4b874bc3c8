#pragma once
// The connection driver on SQLite. Statements arrive in the Oracle dialect
// and are translated before they are prepared; a translation is kept for
// the next statement of the same text, and a finished statement is kept,
// reset, for the next one that runs the same translated text.

#include "platform/db/Driver.h"
#include "platform/db/oracle/OracleDialect.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <vector>
#include <memory>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;

// A prepared statement and the layout a reader made of its columns, as of
// the statement's count of preparations then: SQLite prepares it again
// when the schema changes, and the layout is stale from that moment.
struct TKeptStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const TColumnLayout> layout;
    int layoutPrepares = 0;
};

// Prepared statements not in use, by their translated text; the least
// recently used goes when the cache is full.
class TStatementCache {
public:
    // Statements kept for the next of their text: saves 0 M of bench_lookup n:10000's 2,685 M at 777e372
    static constexpr size_t Capacity = 128;

    explicit TStatementCache(sqlite3* db) : db_(db) { idle_.reserve(Capacity + 1); }
    ~TStatementCache();
    TStatementCache(const TStatementCache&) = delete;
    TStatementCache& operator=(const TStatementCache&) = delete;

    // A kept statement of that text, or a new one (nullptr for a text of
    // comments only); raises EDatabaseError when it does not prepare.
    TKeptStatement Take(const QByteArray& sql, const QString& shown);
    // Keeps the statement, which its user has reset; its next run binds every position.
    void Give(const QByteArray& sql, TKeptStatement kept);
    size_t Size() const { return idle_.size(); }
    void Clear();

private:
    struct Idle {
        QByteArray sql;
        TKeptStatement kept;
    };
    sqlite3* db_;
    // The least recently given first; a statement is mostly taken back
    // soon, from the end, so a scan allocates nothing and finds it early.
    std::vector<Idle> idle_;
};

class TSqliteConnection : public TDbConnection {
public:
    // The host's connection: used, never closed.
    static std::unique_ptr<TSqliteConnection> Borrow(sqlite3* db);
    // An own connection to a database folder made by OpenOracleDatabase.
    static std::unique_ptr<TSqliteConnection> Open(const QString& folder);
    ~TSqliteConnection() override;

    std::unique_ptr<TDbStatement> Prepare(const QString& sql) override;
    bool InTransaction() const override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void Savepoint(const QString& name) override;
    void RollbackToSavepoint(const QString& name) override;
    void FinalizeIdle() override { cache_->Clear(); }

    sqlite3* Handle() const { return db_; }
    size_t CachedStatements() const { return cache_->Size(); }
    size_t KeptTranslations() const { return translations_.size(); }

    // A translation with the UTF-8 text of each statement, as it is
    // prepared and as the cache finds it.
    struct TPrepared {
        TTranslation translation;
        std::vector<QByteArray> utf8;
    };

private:
    TSqliteConnection(sqlite3* db, bool owned);
    const TPrepared& Translated(const QString& sql);
    void Exec(const QByteArray& sql);

    sqlite3* db_;
    bool owned_;
    std::shared_ptr<TStatementCache> cache_;
    // As many are kept as the parsed texts of the queries.
    static constexpr size_t TranslationsKept = 1024;
    QHash<QString, TPrepared> translations_;
    TDialectCatalog catalog_;
    bool catalogLoaded_ = false;
};
