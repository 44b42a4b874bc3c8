#include "platform/db/sqlite/SqliteConnection.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SqlLines.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/db/sqlite/SqliteErrors.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

class TSqliteStatement : public TDbStatement {
public:
    // One statement of the translation, and the layout a reader made of
    // its columns as of its count of preparations then: SQLite prepares it
    // again when the schema changes, and the layout is stale from that moment.
    struct Part {
        sqlite3_stmt* stmt = nullptr;
        TTranslatedStatement::Kind kind;
        size_t target;
        std::shared_ptr<const TColumnLayout> layout;
        int layoutPrepares = 0;
    };
    using TParts = std::vector<Part>;

    TSqliteStatement(sqlite3* db, TParts parts, bool block, QString text, int rowNumberColumn)
        : db_(db), parts_(std::move(parts)), block_(block), text_(std::move(text)), rowNumberColumn_(rowNumberColumn) {}

    ~TSqliteStatement() override { Finalize(parts_); }

    static void Finalize(const TParts& parts) {
        for (const Part& p : parts) sqlite3_finalize(p.stmt);
    }

    void Bind(int position, const QVariant& value) override {
        for (const Part& p : parts_) {
            sqlite3_stmt* const stmt = p.stmt;
            if (!stmt || position > sqlite3_bind_parameter_count(stmt)) continue;
            if (BindOne(stmt, position, value) != SQLITE_OK) Fail();
        }
    }

    // A block is atomic, as on Oracle: when it fails, none of its
    // statements is left; what its COMMIT committed stays.
    bool Step() override {
        if (!block_) return StepParts();
        Exec("SAVEPOINT oracle_block");
        try {
            StepParts();
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO oracle_block; RELEASE oracle_block", nullptr, nullptr, nullptr);
            throw;
        }
        Exec("RELEASE oracle_block");
        return false;
    }

    bool StepParts() {
        while (next_ < size_t(parts_.size())) {
            Part& part = parts_[next_];
            if (part.kind == TTranslatedStatement::Kind::Jump) {
                next_ = part.target;
                continue;
            }
            if (part.kind == TTranslatedStatement::Kind::Test) {
                sqlite3_stmt* const test = part.stmt;
                if (sqlite3_step(test) != SQLITE_ROW) Fail();
                const bool holds = sqlite3_column_int64(test, 0) != 0;
                sqlite3_reset(test);
                next_ = holds ? next_ + 1 : part.target;
                continue;
            }
            if (part.kind != TTranslatedStatement::Kind::Sql) {
                // A block's COMMIT or ROLLBACK ends the transaction that is open.
                if (!sqlite3_get_autocommit(db_))
                    Exec(part.kind == TTranslatedStatement::Kind::Commit ? "COMMIT" : "ROLLBACK");
                Exec("SAVEPOINT oracle_block");  // for the statements after it
                ++next_;
                continue;
            }
            if (!part.stmt) {  // a text of comments only
                ++next_;
                continue;
            }
            const int rc = sqlite3_step(part.stmt);
            if (rc == SQLITE_ROW) {
                if (next_ + 1 < size_t(parts_.size()) || block_) continue;
                ++rowNumber_;
                return true;
            }
            if (rc != SQLITE_DONE) Fail();
            changes_ = sqlite3_changes64(db_);
            ++next_;
        }
        return false;
    }

    int ColumnCount() const override { return sqlite3_column_count(Last()); }
    QByteArrayView ColumnName(int c) const override { return QByteArrayView(sqlite3_column_name(Last(), c)); }
    QByteArrayView DeclaredType(int c) const override { return QByteArrayView(sqlite3_column_decltype(Last(), c)); }

    // One lock for the row's columns, not one a call: saves 118 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    void ReadRow(TDbValue* values, int count) const override {
        sqlite3_stmt* const stmt = Last();
        sqlite3_mutex* const lock = sqlite3_db_mutex(db_);
        sqlite3_mutex_enter(lock);
        for (int c = 0; c < count; ++c) {
            TDbValue& v = values[c];
            v = TDbValue();
            if (c == rowNumberColumn_) continue;  // the row's number, counted here: its column holds a null
            sqlite3_value* const value = sqlite3_column_value(stmt, c);
            const int type = sqlite3_value_type(value);
            switch (type) {
            case SQLITE_INTEGER:
                v.kind = TColumnKind::Integer;
                v.i = sqlite3_value_int64(value);
                break;
            case SQLITE_FLOAT:
                v.kind = TColumnKind::Real;
                v.d = sqlite3_value_double(value);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                v.kind = type == SQLITE_TEXT ? TColumnKind::Text : TColumnKind::Blob;
                v.p = static_cast<const char*>(sqlite3_value_blob(value));
                v.size = quint32(sqlite3_value_bytes(value));
                break;
            default: break;
            }
        }
        sqlite3_mutex_leave(lock);
        if (rowNumberColumn_ >= 0 && rowNumberColumn_ < count) {
            values[rowNumberColumn_].kind = TColumnKind::Integer;
            values[rowNumberColumn_].i = rowNumber_;
        }
    }
    qint64 RowsAffected() const override { return block_ ? -1 : changes_; }

    std::shared_ptr<const TColumnLayout> KeptLayout() const override {
        if (parts_.empty()) return nullptr;
        const Part& last = parts_.back();
        return last.layout && Preparations(last.stmt) == last.layoutPrepares ? last.layout : nullptr;
    }
    bool Rewind() override {
        if (!reusable_) return false;
        for (const Part& p : parts_)
            if (p.stmt) sqlite3_reset(p.stmt);  // its user binds every position
        next_ = 0;
        rowNumber_ = changes_ = 0;
        return true;
    }
    void KeepLayout(std::shared_ptr<const TColumnLayout> layout) override {
        if (parts_.empty() || !parts_.back().stmt) return;
        Part& last = parts_.back();
        last.layout = std::move(layout);
        last.layoutPrepares = Preparations(last.stmt);
    }

private:
    // The value's type is read once, and a number is never null: saves 16 M of bench_lookup n:10000's 2,613 M at 3ea9774
    static int BindOne(sqlite3_stmt* stmt, int position, const QVariant& value) {
        const QMetaType type = value.metaType();
        switch (type.id()) {
        case QMetaType::Double: return sqlite3_bind_double(stmt, position, *static_cast<const double*>(value.constData()));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: return sqlite3_bind_int64(stmt, position, value.toLongLong());
        case QMetaType::Float: return sqlite3_bind_double(stmt, position, value.toDouble());
        default: break;
        }
        if (value.isNull()) return sqlite3_bind_null(stmt, position);
        if (type == QMetaType::fromType<TDbDateTime>())
            return sqlite3_bind_double(stmt, position, value.value<TDbDateTime>().value);  // dates are TDateTime numbers here
        if (type.id() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob64(stmt, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        }
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, position, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    sqlite3_stmt* Last() const { return parts_.empty() ? nullptr : parts_.back().stmt; }

    static int Preparations(sqlite3_stmt* stmt) { return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0); }

    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
    }

    [[noreturn]] void Fail() {
        reusable_ = false;
        RaiseSqliteError(db_, text_);
    }

    sqlite3* db_;
    TParts parts_;
    bool block_;
    QString text_;
    int rowNumberColumn_;
    qint64 rowNumber_ = 0;
    size_t next_ = 0;
    qint64 changes_ = 0;
    bool reusable_ = true;
};

}  // namespace

std::unique_ptr<TSqliteConnection> TSqliteConnection::Borrow(sqlite3* db) {
    // SQLite tells a handle that is no open connection of its own by its first call.
    sqlite3_stmt* probe = nullptr;
    const int opened = sqlite3_prepare_v2(db, "SELECT 1", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (opened == SQLITE_MISUSE)
        throw EDatabaseError(QStringLiteral("O handle entregue como \"sqlite3\" não é uma conexão SQLite aberta: entregue o "
                                            "sqlite3* aberto, ou um PGconn* como \"postgresql\"."));
    WaitWhenBusy(db);
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(db, false));
}

std::unique_ptr<TSqliteConnection> TSqliteConnection::Open(const QString& folder) {
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(OpenOracleDatabase(folder), true));
}

// Sorts and window totals go where the connection's temp_store puts them:
// by default those larger than SQLite's cache go to temporary files, so a
// query of a million rows does not hold its sort in the process's memory
// beside the rows it fetches.
TSqliteConnection::TSqliteConnection(sqlite3* db, bool owned)
    : db_(db), owned_(owned) {}

TSqliteConnection::~TSqliteConnection() {
    if (owned_) sqlite3_close_v2(db_);
}

QStringList TSqliteConnection::Lacking(const QStringList& schemas, const QStringList& functions) {
    QStringList attached;
    for (const QStringList& row : SqliteRows(db_, QStringLiteral("SELECT UPPER(name) FROM pragma_database_list"))) attached << row[0];
    const QSet<QString> registered = RegisteredPackageFunctions(db_);
    QStringList lacking;
    for (const QString& schema : schemas)
        if (!attached.contains(schema)) lacking << QStringLiteral("o esquema %1 (um banco anexado)").arg(schema);
    for (const QString& function : functions)
        if (!registered.contains(function)) lacking << QStringLiteral("a função %1").arg(function);
    return lacking;
}

const TSqliteConnection::TPrepared& TSqliteConnection::Translated(const QString& sql) {
    if (const auto it = translations_.constFind(sql); it != translations_.cend()) return *it;
    if (!catalogLoaded_) {
        catalog_.functions = RegisteredPackageFunctions(db_);
        catalogLoaded_ = true;
    }
    if (size_t(translations_.size()) >= TranslationsKept) translations_.clear();
    TPrepared prepared{TranslateOracle(sql, catalog_), {}};
    for (const auto& s : prepared.translation.statements) prepared.utf8.push_back(s.sql.toUtf8());
    return *translations_.insert(sql, std::move(prepared));
}

std::unique_ptr<TDbStatement> TSqliteConnection::Prepare(const QString& sql) {
    const TPrepared& prepared = Translated(sql);
    const TTranslation& translation = prepared.translation;
    const QString shown = translation.secret ? QStringLiteral("SET ROLE") : sql;
    TSqliteStatement::TParts parts(translation.statements.size());
    try {
        for (size_t i = 0; i < parts.size(); ++i) {
            const TTranslatedStatement& s = translation.statements[i];
            TSqliteStatement::Part& part = parts[i];
            part.kind = s.kind;
            part.target = s.target;
            if (s.kind != TTranslatedStatement::Kind::Sql && s.kind != TTranslatedStatement::Kind::Test) continue;
            const QByteArray& utf8 = prepared.utf8[i];
            if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &part.stmt, nullptr) != SQLITE_OK)
                RaiseSqliteError(db_, shown);
        }
    } catch (...) {
        TSqliteStatement::Finalize(parts);
        throw;
    }
    return std::make_unique<TSqliteStatement>(db_, std::move(parts), translation.block, shown,
                                              translation.block ? -1 : translation.statements.back().rowNumberColumn);
}

bool TSqliteConnection::InTransaction() const { return !sqlite3_get_autocommit(db_); }

void TSqliteConnection::Exec(const QByteArray& sql) {
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(db_, QString::fromUtf8(sql));
}

// The write lock is taken as the transaction begins: one that read first
// and wrote later would fail at once, without waiting, while another
// connection commits (SQLite's way out of a deadlock); so it waits its
// turn here, within the busy timeout.
void TSqliteConnection::StartTransaction() {
    if (InTransaction()) throw EDatabaseError(QStringLiteral("Já existe uma transação ativa"));
    Exec("BEGIN IMMEDIATE");
}

void TSqliteConnection::Commit() { Exec("COMMIT"); }
void TSqliteConnection::Rollback() { Exec("ROLLBACK"); }

// Outside a transaction SQLite would open one that the savepoint's release
// commits: a savepoint is taken only inside one.
void TSqliteConnection::Savepoint(const QString& name) {
    if (!InTransaction()) throw EDatabaseError(QStringLiteral("Não há transação ativa"));
    Exec("SAVEPOINT " + QuotedName(name).toUtf8());
}

void TSqliteConnection::RollbackToSavepoint(const QString& name) {
    const QByteArray quoted = QuotedName(name).toUtf8();
    Exec("ROLLBACK TO " + quoted + "; RELEASE " + quoted);
}
