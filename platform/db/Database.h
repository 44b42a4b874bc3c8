#pragma once
// A database component: found by its name without regard to case, bound
// either to a connection the host hands over (borrowed, never closed) or to
// one it opens itself from its parameters.

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"
#include "platform/db/TarveloHostConnection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TQuery;

class TDatabase {
public:
    explicit TDatabase(const QString& databaseName);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    static TDatabase* Find(const QString& databaseName);
    // Raises EDatabaseError when no database has the name.
    static TDatabase& ByName(const QString& databaseName);

    const QString& DatabaseName() const { return name_; }
    QString DriverName = QStringLiteral("ORACLE");

    const QStringList& Params() const { return params_; }
    // The value of the "name=value" line of that name, without regard to
    // case; empty when there is none.
    QString ParamValue(const QString& name) const;
    // Only while no connection is bound.
    void SetParams(const QStringList& params);

    // Binds the host's open connection without running AfterConnect.
    void AdoptHandle(const TarveloHostConnection* handle);
    // Lets go of a borrowed connection without closing it.
    void DetachHandle();
    const TarveloHostConnection* Handle() const { return handle_ ? &hostHandle_ : nullptr; }

    // An own connection, from the parameter "SERVER NAME" (the database
    // folder); runs AfterConnect.
    void Open();
    void Close();
    bool Connected() const { return connection_ != nullptr; }
    std::function<void(TDatabase&)> AfterConnect;

    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();
    // A named point inside the open transaction: rolling back to it undoes
    // only what came after, and the transaction goes on.
    void Savepoint(const QString& name);
    void RollbackToSavepoint(const QString& name);
    // The round trips the connection made to its server; none when not connected.
    std::uint64_t RoundTrips() const { return connection_ ? connection_->RoundTrips() : 0; }

    int DataSetCount() const { return int(dataSets_.size()); }
    TDataSet& DataSets(int i) const { return *dataSets_.at(i); }
    void RegisterDataSet(TDataSet* dataSet);
    void UnregisterDataSet(TDataSet* dataSet);

    // Raises EDatabaseError when not connected.
    TDbConnection& Connection() const;
    // A query that keeps a statement prepared on the connection; it is
    // made to let go of it before the connection goes.
    void KeepPrepared(TQuery* query);
    void ForgetPrepared(TQuery* query);
    // The statements of queries gone, rewound, by their text, with what
    // their datasets left: a lookup made again and again with a new query
    // of the same text takes its predecessor's statement, its layout, its
    // translation and its fields with it. The oldest goes past IdleKept.
    static constexpr size_t IdleKept = 16;
    // Returns where the query's dataset leaves what it leaves.
    TDataSet::TRemains& KeepIdle(const QString& text, std::unique_ptr<TDbStatement> statement);
    // Null when none of that text is kept; a taker takes what was left with it.
    std::unique_ptr<TDbStatement> TakeIdle(const QString& text, TDataSet* taker);
    // Finalises every statement prepared on the connection, the queries'
    // kept ones and the idle ones alike; a query prepares its own again as
    // it next runs.
    void FinalizeStatements();

private:
    void UnPrepareAll();

    QString name_;
    QStringList params_;
    std::unique_ptr<TDbConnection> connection_;
    bool handle_ = false;
    TarveloHostConnection hostHandle_{};
    std::vector<TDataSet*> dataSets_;
    std::vector<TQuery*> prepared_;
    struct TIdle {
        QString text;
        std::unique_ptr<TDbStatement> statement;
        TDataSet::TRemains remains;
    };
    std::vector<TIdle> idle_;
};

// While one lives, what the databases prepare stays prepared; as the
// outermost goes, every database finalises its statements, so that none
// stays open on the host's connection between the host's calls.
class TStatementScope {
public:
    TStatementScope();
    ~TStatementScope();
    TStatementScope(const TStatementScope&) = delete;
    TStatementScope& operator=(const TStatementScope&) = delete;
};
