#pragma once
// The host stand-in's own statements on the connection it hands over, in
// Oracle SQL through the library's queries, as the host's forms run theirs:
// the same text runs on SQLite and on the server.

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>

class THostStatements {
public:
    explicit THostStatements(const TarveloHostConnection& connection);
    THostStatements(const THostStatements&) = delete;
    THostStatements& operator=(const THostStatements&) = delete;

    // The database a query of these statements names.
    const QString& Name() const { return database_.DatabaseName(); }
    // Runs a statement without parameters.
    void Exec(const QString& sql);

private:
    const TarveloHostConnection connection_;
    TDatabase database_;
};

// A query on the host's statements: declared after them, it goes first.
class THostQuery : public TQuery {
public:
    explicit THostQuery(const THostStatements& host) : TQuery(host.Name()) {}
    THostQuery(const THostStatements& host, const QString& sql) : TQuery(host.Name()) { SQL.Add(sql); }
};
