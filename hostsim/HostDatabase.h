#pragma once
// The host's database on SQLite: the product's schemas with their tables,
// and the host's packages as functions of the connection. It is what the
// host hands the plug-in.

#include "platform/db/TarveloHostConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

// What the host's packages keep for a session. The role's password is the
// deployment's setting TARVELO_ROLE_PASSWORD; without it no role is granted.
struct THostSession {
    double empresa = 1;
    int noInsert = 0, noUpdate = 0, noDelete = 0;
    // What grava_inconsistencia records: company, date, key, kind, document, description.
    QList<QStringList> inconsistencias;
    // What PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO was last given:
    // account, date, history, movement kind, document, company.
    QVariantList movimentoCredito;
    // The error packages then fail as on a lost connection.
    bool conexaoPerdida = false;
};

class THostDatabase {
public:
    // An empty folder gives a database in memory. The schemas are made in a
    // folder that has none; a folder made before is used as it stands.
    static std::unique_ptr<THostDatabase> Create(const QString& folder = {});
    // Whether Create made a database in the folder.
    static bool ExistsIn(const QString& folder);
    // Closes the handle as the product's host does, with sqlite3_close:
    // SQLITE_BUSY, the handle still open, while a statement is open on it.
    int Close();
    // Ends the process, naming the statements, when the handle is busy.
    ~THostDatabase();

    sqlite3* Handle() const { return db_; }
    TarveloHostConnection Connection() const { return {"sqlite3", db_}; }
    THostSession& Session() { return *session_; }
    // Runs statements of SQLite's own dialect, for setting up data.
    void Exec(const QString& sql);
    // Runs a query of SQLite's own dialect, each row as texts.
    void Query(const QString& sql, const std::function<void(const QStringList&)>& row);
    // Runs the work in one transaction, so that a build syncs the disk once
    // and leaves nothing half-written when it fails.
    void InTransaction(const std::function<void()>& work);

private:
    THostDatabase() = default;
    sqlite3* db_ = nullptr;
    THostSession* session_ = nullptr;  // owned by the connection
};

// Registers the host's packages on a connection; the session lives as long
// as the connection. Once a host database was made, every later connection
// of the process gets them too, as connections to the same server would.
THostSession& RegisterHostPackages(sqlite3* db);
