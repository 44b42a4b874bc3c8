#pragma once
// The connection driver on SQLite. Statements arrive in the Oracle dialect
// and are translated before they are prepared; a translation is kept for
// the next statement of the same text. A statement is its owner's: the
// database keeps those of queries gone for the next of their text.

#include "platform/db/Driver.h"
#include "platform/db/oracle/OracleDialect.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <vector>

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
    void Savepoint(const QString& name) override;
    void RollbackToSavepoint(const QString& name) override;
    void FinalizeIdle() override {}  // the connection keeps no statement of its own
    QStringList Lacking(const QStringList& schemas, const QStringList& functions) override;

    sqlite3* Handle() const { return db_; }
    size_t KeptTranslations() const { return translations_.size(); }

    // A translation with the UTF-8 text of each statement, as it is prepared.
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
    // As many are kept as the parsed texts of the queries.
    static constexpr size_t TranslationsKept = 1024;
    QHash<QString, TPrepared> translations_;
    TDialectCatalog catalog_;
    bool catalogLoaded_ = false;
};
