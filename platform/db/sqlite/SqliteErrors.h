#pragma once
// What both SQLite files share: SQLite's errors raised or handed on as the
// library's, its own statements' rows, and the wait on a busy database.

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_context;

// Raises EDatabaseError with SQLite's message for the connection.
[[noreturn]] void RaiseSqliteError(sqlite3* db, const QString& context);
// Every row of a statement of SQLite's own dialect, each column as text; a
// step that fails, busy included, raises rather than end the rows early.
QList<QStringList> SqliteRows(sqlite3* db, const QString& sql);
// A function on the connection fails with the error of a statement it ran,
// its code kept: a busy database stays busy for the statement that called.
void FailAsStatement(sqlite3_context* ctx, sqlite3* db, int rc);

// How long a statement waits for another connection's lock before it
// fails as busy: long enough for another process's run to commit.
inline constexpr int BusyTimeoutMilliseconds = 5000;
// Gives the connection that wait, unless its opener chose one.
void WaitWhenBusy(sqlite3* db);
