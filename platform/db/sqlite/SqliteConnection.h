#pragma once
// The connection driver on SQLite. Statements arrive in the Oracle dialect
// and are translated before they are prepared; a translation is kept for
// the next statement of the same text.

#include "platform/db/Driver.h"
#include "platform/db/sqlite/OracleDialect.h"

#include <QHash>
#include <memory>

struct sqlite3;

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

    sqlite3* Handle() const { return db_; }

private:
    TSqliteConnection(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
    const TTranslation& Translated(const QString& sql);
    void Exec(const char* sql);

    sqlite3* db_;
    bool owned_;
    QHash<QString, TTranslation> translations_;
    TDialectCatalog catalog_;
    bool catalogLoaded_ = false;
};

// Raises EDatabaseError with SQLite's message for the connection.
[[noreturn]] void RaiseSqliteError(sqlite3* db, const QString& context);
