#include "platform/db/sqlite/SqliteErrors.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SqlLines.h"

#include <sqlite3.h>

void RaiseSqliteError(sqlite3* db, const QString& context) {
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // Busy past the wait: another user's or process's operation holds the database.
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY)
        message = BusyDatabaseMessage(message);
    throw EDatabaseError(context.isEmpty() ? message : message + u'\n' + StatementHeading(context));
}

QList<QStringList> SqliteRows(sqlite3* db, const QString& sql) {
    QList<QStringList> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) RaiseSqliteError(db, sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        rows << row;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) RaiseSqliteError(db, sql);
    return rows;
}

void FailAsStatement(sqlite3_context* ctx, sqlite3* db, int rc) {
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_result_error_code(ctx, rc);
}

void WaitWhenBusy(sqlite3* db) {
    static constexpr char pragma[] = "PRAGMA busy_timeout";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) != SQLITE_OK) RaiseSqliteError(db, QLatin1String(pragma));
    const int rc = sqlite3_step(stmt);
    const bool chosen = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) RaiseSqliteError(db, QLatin1String(pragma));
    if (!chosen) sqlite3_busy_timeout(db, BusyTimeoutMilliseconds);
}
