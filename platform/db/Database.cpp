#include "platform/db/Database.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/postgresql/PgConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <algorithm>

namespace {

std::vector<TDatabase*>& Registry() {
    static std::vector<TDatabase*> databases;
    return databases;
}

int scopeDepth = 0;

}  // namespace

TDatabase::TDatabase(const QString& databaseName) : name_(databaseName) { Registry().push_back(this); }

TDatabase::~TDatabase() {
    std::erase(Registry(), this);
    UnPrepareAll();
    if (handle_) DetachHandle();
}

TDatabase* TDatabase::Find(const QString& databaseName) {
    for (TDatabase* db : Registry())
        if (SameName(db->name_, databaseName)) return db;
    return nullptr;
}

TDatabase& TDatabase::ByName(const QString& databaseName) {
    if (TDatabase* db = Find(databaseName)) return *db;
    throw EDatabaseError(QStringLiteral("Banco de dados '%1' não encontrado").arg(databaseName));
}

QString TDatabase::ParamValue(const QString& name) const {
    for (const QString& p : params_) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return p.mid(eq + 1);
    }
    return {};
}

void TDatabase::SetParams(const QStringList& params) {
    if (Connected())
        throw EDatabaseError(
            QStringLiteral("%1: os parâmetros só podem ser trocados com o banco desconectado").arg(name_));
    params_ = params;
}

void TDatabase::AdoptHandle(const TarveloHostConnection* handle) {
    if (!handle || !handle->handle) return DetachHandle();
    const QLatin1String driver(handle->driver ? handle->driver : "");
    if (driver != QLatin1String("sqlite3") && driver != QLatin1String("postgresql"))
        throw EDatabaseError(QStringLiteral("%1: driver de conexão desconhecido '%2'").arg(name_, QString(driver)));
    if (Connected()) Close();
    if (driver == QLatin1String("sqlite3")) connection_ = TSqliteConnection::Borrow(static_cast<sqlite3*>(handle->handle));
    else connection_ = TPgConnection::Borrow(static_cast<PGconn*>(handle->handle));
    hostHandle_ = *handle;
    handle_ = true;
}

void TDatabase::DetachHandle() {
    if (!handle_) return;
    UnPrepareAll();
    connection_.reset();
    handle_ = false;
    hostHandle_ = {};
}

void TDatabase::Open() {
    if (Connected()) return;
    const QString folder = ParamValue(QStringLiteral("SERVER NAME")).trimmed();
    if (folder.isEmpty()) throw EDatabaseError(QStringLiteral("%1: parâmetro SERVER NAME não informado").arg(name_));
    connection_ = TSqliteConnection::Open(folder);
    if (AfterConnect) AfterConnect(*this);
}

void TDatabase::Close() {
    if (handle_) return DetachHandle();
    UnPrepareAll();
    connection_.reset();
}

TDbConnection& TDatabase::Connection() const {
    if (!connection_) throw EDatabaseError(QStringLiteral("%1: banco de dados não conectado").arg(name_));
    return *connection_;
}

bool TDatabase::InTransaction() const { return connection_ && connection_->InTransaction(); }
void TDatabase::StartTransaction() { Connection().StartTransaction(); }
void TDatabase::Commit() { Connection().Commit(); }
void TDatabase::Rollback() { Connection().Rollback(); }
void TDatabase::Savepoint(const QString& name) { Connection().Savepoint(name); }
void TDatabase::RollbackToSavepoint(const QString& name) { Connection().RollbackToSavepoint(name); }

void TDatabase::RegisterDataSet(TDataSet* dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void TDatabase::UnregisterDataSet(TDataSet* dataSet) { std::erase(dataSets_, dataSet); }

void TDatabase::KeepPrepared(TQuery* query) { prepared_.push_back(query); }

void TDatabase::ForgetPrepared(TQuery* query) { std::erase(prepared_, query); }

TDataSet::TRemains& TDatabase::KeepIdle(const QString& text, std::unique_ptr<TDbStatement> statement) {
    if (idle_.size() >= IdleKept) idle_.erase(idle_.begin());
    return idle_.emplace_back(text, std::move(statement)).remains;
}

std::unique_ptr<TDbStatement> TDatabase::TakeIdle(const QString& text, TDataSet* taker) {
    for (auto it = idle_.end(); it != idle_.begin();) {
        if (--it; it->text != text) continue;
        std::unique_ptr<TDbStatement> statement = std::move(it->statement);
        if (taker) it->remains.HandTo(*taker);
        idle_.erase(it);
        return statement;
    }
    return nullptr;
}

void TDatabase::UnPrepareAll() {
    while (!prepared_.empty()) prepared_.back()->UnPrepare();
    idle_.clear();
}

void TDatabase::FinalizeStatements() {
    UnPrepareAll();
    if (connection_) connection_->FinalizeIdle();
}

TStatementScope::TStatementScope() { ++scopeDepth; }

TStatementScope::~TStatementScope() {
    if (--scopeDepth > 0) return;
    for (TDatabase* db : Registry()) db->FinalizeStatements();
}
