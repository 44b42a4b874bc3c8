#pragma once
// A statement on a database: Open fetches every row into the dataset's
// buffer, ExecSQL runs it; with cached updates an update object writes the
// buffer's changes back. The statement stays prepared from one run to the
// next until the text, the database or its connection changes.

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/SqlLines.h"

#include <functional>
#include <span>

class TQuery;

// The statements that write a query's cached changes: ":OLD_name" takes
// the fetched value of a field, ":name" its current value.
class TUpdateSQL {
public:
    TSqlLines ModifySQL, InsertSQL, DeleteSQL;
    TSqlLines& SQL(TUpdateKind kind);
    void Apply(TUpdateKind kind, TQuery& query);
};

class TQuery : public TDataSet {
public:
    TQuery();
    explicit TQuery(const QString& databaseName);
    ~TQuery() override;

    QString DatabaseName = QStringLiteral("Data_Base");
    TSqlLines SQL;
    // The parameters of the text; a change of the text keeps the values of
    // the names it still has.
    TParams& Params();
    TParam& ParamByName(QAnyStringView name) { return Params().ParamByName(name); }
    TUpdateSQL* UpdateObject = nullptr;

    void ExecSQL();
    qint64 RowsAffected() const { return rowsAffected_; }
    // Runs the statement and reads each row's first columns, as AsFloat
    // reads them, into `numbers`, calling `row` after each; no dataset is
    // filled. For the lookups of many lines of a file at once. Returns the
    // count of rows.
    qint64 RowsNumbers(std::span<double> numbers, const std::function<void()>& row);
    // Lets go of the statement kept prepared since the last run.
    void UnPrepare();
    TDatabase& Database() const { return TDatabase::ByName(DatabaseName); }

protected:
    void OpenCursor() override;
    void CloseCursor() override;
    void ApplyRecord(TUpdateKind kind) override;

private:
    void SqlChanged();
    // Hands a statement that rewinds to its database for the next query of
    // its text; returns where the query may leave its fields, null when the
    // statement is not kept.
    TRemains* LetGo();
    TDbStatement& PrepareAndBind(TDatabase& database);
    void Rewind();

    TParsedSql parsed_;
    TParams params_;
    bool parsedCurrent_ = true;
    qint64 rowsAffected_ = 0;
    TDatabase* registeredWith_ = nullptr;
    std::unique_ptr<TDbStatement> prepared_;
    TDatabase* preparedOn_ = nullptr;
    bool rewound_ = false;  // since its last run, as a lookup's first row leaves it
};

// Runs a statement text with its parameters on a database; the value of
// a parameter is the variant's. Returns the rows affected, -1 for a block.
// The statement is kept idle for the next run of its text, as a query's is.
qint64 ExecuteWithParams(TDatabase& database, const TParsedSql& sql, const TParams& params);
QVariant BindValue(const TParam& param);
