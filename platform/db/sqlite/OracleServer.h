#pragma once
// A SQLite database that answers as the host's Oracle database: each
// schema an attached database, DUAL, the sequences, SYSDATE, USER and the
// Oracle functions. The host's own packages are registered by the host.

#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

const QStringList& OracleSchemas();

// An empty folder name gives a database in memory. The caller owns the
// handle (sqlite3_close_v2).
sqlite3* OpenOracleDatabase(const QString& folder, const QString& user = QStringLiteral("TORVA"));

// Dotted upper-case names of the packages' functions on the connection.
QSet<QString> RegisteredPackageFunctions(sqlite3* db);
