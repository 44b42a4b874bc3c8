#include "platform/db/sqlite/SqliteConnection.h"

#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"

#include <sqlite3.h>

void RaiseSqliteError(sqlite3* db, const QString& context) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    throw EDatabaseError(context.isEmpty() ? message : message + u'\n' + context);
}

namespace {

class TSqliteStatement : public TDbStatement {
public:
    struct Part {
        sqlite3_stmt* stmt;
        TTranslatedStatement::Kind kind;
        size_t target;
    };

    TSqliteStatement(sqlite3* db, std::vector<Part> parts, bool block, QString text)
        : db_(db), parts_(std::move(parts)), block_(block), text_(std::move(text)) {}

    ~TSqliteStatement() override {
        for (auto& p : parts_) sqlite3_finalize(p.stmt);
    }

    void Bind(int position, const QVariant& value) override {
        for (auto& p : parts_) {
            if (!p.stmt || position > sqlite3_bind_parameter_count(p.stmt)) continue;
            if (BindOne(p.stmt, position, value) != SQLITE_OK) RaiseSqliteError(db_, text_);
        }
    }

    bool Step() override {
        while (next_ < parts_.size()) {
            Part& part = parts_[next_];
            if (part.kind == TTranslatedStatement::Kind::Jump) {
                next_ = part.target;
                continue;
            }
            if (part.kind == TTranslatedStatement::Kind::Test) {
                const int rc = sqlite3_step(part.stmt);
                if (rc != SQLITE_ROW) RaiseSqliteError(db_, text_);
                const bool holds = sqlite3_column_int64(part.stmt, 0) != 0;
                sqlite3_reset(part.stmt);
                next_ = holds ? next_ + 1 : part.target;
                continue;
            }
            if (part.kind != TTranslatedStatement::Kind::Sql) {
                // A block's COMMIT or ROLLBACK ends the transaction that is open.
                if (!sqlite3_get_autocommit(db_))
                    Exec(part.kind == TTranslatedStatement::Kind::Commit ? "COMMIT" : "ROLLBACK");
                ++next_;
                continue;
            }
            if (!part.stmt) {  // a text of comments only
                ++next_;
                continue;
            }
            const int rc = sqlite3_step(part.stmt);
            if (rc == SQLITE_ROW) {
                if (next_ + 1 == parts_.size() && !block_) return true;
                continue;
            }
            if (rc != SQLITE_DONE) RaiseSqliteError(db_, text_);
            changes_ = sqlite3_changes64(db_);
            ++next_;
        }
        return false;
    }

    int ColumnCount() const override { return sqlite3_column_count(Last()); }
    QString ColumnName(int c) const override { return QString::fromUtf8(sqlite3_column_name(Last(), c)); }
    QString DeclaredType(int c) const override { return QString::fromUtf8(sqlite3_column_decltype(Last(), c)); }

    TColumnKind Kind(int c) const override {
        switch (sqlite3_column_type(Last(), c)) {
        case SQLITE_INTEGER: return TColumnKind::Integer;
        case SQLITE_FLOAT: return TColumnKind::Real;
        case SQLITE_TEXT: return TColumnKind::Text;
        case SQLITE_BLOB: return TColumnKind::Blob;
        default: return TColumnKind::Null;
        }
    }
    qint64 Integer(int c) const override { return sqlite3_column_int64(Last(), c); }
    double Real(int c) const override { return sqlite3_column_double(Last(), c); }
    QByteArrayView Bytes(int c) const override {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(Last(), c));
        return QByteArrayView(data, sqlite3_column_bytes(Last(), c));
    }
    qint64 RowsAffected() const override { return block_ ? -1 : changes_; }

private:
    static int BindOne(sqlite3_stmt* stmt, int position, const QVariant& value) {
        if (value.isNull()) return sqlite3_bind_null(stmt, position);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: return sqlite3_bind_int64(stmt, position, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return sqlite3_bind_double(stmt, position, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob64(stmt, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            return sqlite3_bind_text64(stmt, position, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }

    sqlite3_stmt* Last() const { return parts_.empty() ? nullptr : parts_.back().stmt; }

    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(db_, text_);
    }

    sqlite3* db_;
    std::vector<Part> parts_;
    bool block_;
    QString text_;
    size_t next_ = 0;
    qint64 changes_ = 0;
};

}  // namespace

std::unique_ptr<TSqliteConnection> TSqliteConnection::Borrow(sqlite3* db) {
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(db, false));
}

std::unique_ptr<TSqliteConnection> TSqliteConnection::Open(const QString& folder) {
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(OpenOracleDatabase(folder), true));
}

TSqliteConnection::~TSqliteConnection() {
    if (owned_) sqlite3_close_v2(db_);
}

const TTranslation& TSqliteConnection::Translated(const QString& sql) {
    const auto it = translations_.constFind(sql);
    if (it != translations_.cend()) return *it;
    if (!catalogLoaded_) {
        catalog_.functions = RegisteredPackageFunctions(db_);
        catalogLoaded_ = true;
    }
    return *translations_.insert(sql, TranslateOracle(sql, catalog_));
}

std::unique_ptr<TDbStatement> TSqliteConnection::Prepare(const QString& sql) {
    const TTranslation& translation = Translated(sql);
    const QString shown = translation.secret ? QStringLiteral("SET ROLE") : sql;
    std::vector<TSqliteStatement::Part> parts;
    auto release = [&] {
        for (auto& p : parts) sqlite3_finalize(p.stmt);
    };
    for (const auto& s : translation.statements) {
        sqlite3_stmt* stmt = nullptr;
        if (s.kind == TTranslatedStatement::Kind::Sql || s.kind == TTranslatedStatement::Kind::Test) {
            const QByteArray utf8 = s.sql.toUtf8();
            if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
                release();
                RaiseSqliteError(db_, shown);
            }
        }
        parts.push_back({stmt, s.kind, s.target});
    }
    return std::make_unique<TSqliteStatement>(db_, std::move(parts), translation.block, shown);
}

bool TSqliteConnection::InTransaction() const { return !sqlite3_get_autocommit(db_); }

void TSqliteConnection::Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(db_, QString());
}

void TSqliteConnection::StartTransaction() {
    if (InTransaction()) throw EDatabaseError(QStringLiteral("Já existe uma transação ativa"));
    Exec("BEGIN");
}

void TSqliteConnection::Commit() { Exec("COMMIT"); }
void TSqliteConnection::Rollback() { Exec("ROLLBACK"); }
