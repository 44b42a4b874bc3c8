#pragma once
// Translation of the Oracle statements the system sends into the dialect of
// the engine a driver speaks, SQLite's or PostgreSQL's. A construct it does
// not know raises EDatabaseError naming it.

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The engine a translation is written for: the Oracle semantics are the
// same on each, the text each engine is given differs.
enum class TSqlEngine { Sqlite, PostgreSql };

// What the translation needs to know of the database: its engine, and the
// functions that may be called without parentheses (the packages'
// functions), by their dotted upper-case Oracle names.
struct TDialectCatalog {
    TSqlEngine engine = TSqlEngine::Sqlite;
    QSet<QString> functions;
};

struct TTranslatedStatement {
    // Test: the statement gives one number; when it is 0 the block goes on
    // at `target`. Jump: the block goes on at `target`.
    enum class Kind { Sql, Commit, Rollback, Test, Jump };
    Kind kind = Kind::Sql;
    QString sql;
    size_t target = 0;
    // A result column whose value is the row's number in the result, which
    // the driver counts as it steps (a bare ROWNUM of a plain query).
    int rowNumberColumn = -1;
};

// One statement, or the statements of an anonymous block in their order.
struct TTranslation {
    std::vector<TTranslatedStatement> statements;
    bool block = false;
    bool secret = false;  // carries a password: its text is never shown
};

// The host's schemas, each a database of its own on SQLite and a schema on
// PostgreSQL.
const QStringList& OracleSchemas();

TTranslation TranslateOracle(const QString& sql, const TDialectCatalog& catalog);

// The SQLite name under which an Oracle function of dotted name is
// registered: "TORVA.PKG_TORVA.GET_EMPRESA" -> "TORVA$PKG_TORVA$GET_EMPRESA".
QString SqliteFunctionName(const QString& oracleName);
// The PostgreSQL name of an Oracle function: a package's function lives in
// the package's schema, "TORVA.PKG_TORVA.GET_EMPRESA" ->
// "TORVA.PKG_TORVA$GET_EMPRESA"; a schema's own function keeps its name.
QString PgFunctionName(const QString& oracleName);
