#pragma once
// What the datasets need of a database connection. Statements come with
// their parameters already numbered ("?1", "?2", ...).

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

enum class TColumnKind : quint8 { Null, Integer, Real, Text, Blob };

// A date bound as a parameter, the platform's TDateTime: a number to an
// engine that keeps dates as numbers, a date to one with a type of its own.
struct TDbDateTime {
    double value;
};

struct TColumnLayout;  // what the dataset layer makes of a statement's columns

// One value of a row; a text (UTF-8) or blob points into whoever holds it.
struct TDbValue {
    TColumnKind kind = TColumnKind::Null;
    quint32 size = 0;
    union {
        qint64 i;
        double d;
        const char* p;
    };
    TDbValue() : i(0) {}
};

class TDbStatement {
public:
    virtual ~TDbStatement() = default;
    // Positions count from 1; a position the statement lacks is ignored.
    virtual void Bind(int position, const QVariant& value) = 0;
    // Runs the statement to its next row; false when there is none.
    virtual bool Step() = 0;
    virtual int ColumnCount() const = 0;
    // UTF-8, valid while the statement lives; no declared type is empty.
    virtual QByteArrayView ColumnName(int column) const = 0;
    virtual QByteArrayView DeclaredType(int column) const = 0;
    // The current row's values of its first `count` columns, read all at
    // once; texts and blobs point into the statement until it steps again.
    virtual void ReadRow(TDbValue* values, int count) const = 0;
    virtual qint64 RowsAffected() const = 0;
    // The layout a reader made of the columns, kept with the prepared
    // statement for the next run of its text; null when none was kept or
    // the schema changed since. Valid from the first step.
    virtual std::shared_ptr<const TColumnLayout> KeptLayout() const = 0;
    virtual void KeepLayout(std::shared_ptr<const TColumnLayout> layout) = 0;
    // Ready to run again, every position to be bound anew; false when the
    // statement failed and is not to be run again. A statement that ran to
    // its end holds nothing of the database until then; one stopped at a
    // row holds its read until it is rewound.
    virtual bool Rewind() = 0;
};

class TDbConnection {
public:
    virtual ~TDbConnection() = default;
    virtual std::unique_ptr<TDbStatement> Prepare(const QString& sql) = 0;
    virtual bool InTransaction() const = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // A named point inside the open transaction; rolling back to it undoes
    // what came after and ends the savepoint, the transaction going on.
    virtual void Savepoint(const QString& name) = 0;
    virtual void RollbackToSavepoint(const QString& name) = 0;
    // Finalises the statements kept for reuse; those in use stay.
    virtual void FinalizeIdle() = 0;
    // What the database lacks of the schemas and the functions (dotted
    // Oracle names) given, and of what the engine needs beside them, each
    // named as the user is to be told it: "o esquema TORVA_FIN".
    virtual QStringList Lacking(const QStringList& schemas, const QStringList& functions) = 0;
    // The round trips made to the server since the connection was bound;
    // an embedded engine makes none.
    virtual std::uint64_t RoundTrips() const { return 0; }
};
