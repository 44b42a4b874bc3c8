#pragma once
// A SQLite database that answers as the host's Oracle database: each
// schema an attached database, DUAL, the sequences, SYSDATE, USER and the
// Oracle functions. The host's own packages are registered by the host.

#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

#include "platform/core/DateTime.h"
#include "platform/db/oracle/OracleDialect.h"

#include <functional>

// The server's own clock, which SYSDATE reads; the local clock when empty.
void SetServerClock(std::function<TDateTime()> clock);

// An empty folder name gives a database in memory. The caller owns the
// handle (sqlite3_close_v2).
sqlite3* OpenOracleDatabase(const QString& folder, const QString& user = QStringLiteral("TORVA"));
// Whether OpenOracleDatabase made a database in the folder.
bool OracleDatabaseExists(const QString& folder);

// Makes the tables of the schemas take values as Oracle's columns do: text
// written into a number column is read with the decimal comma and must be a
// number ("ORA-01722"), text written into a date column is read as a
// "dd/mm/yyyy" date. Run after the tables
// are created; tables made later need another call.
void AddOracleColumnChecks(sqlite3* db);

// Dotted upper-case names of the packages' functions on the connection.
QSet<QString> RegisteredPackageFunctions(sqlite3* db);
