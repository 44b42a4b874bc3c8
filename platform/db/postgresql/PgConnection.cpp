#include "platform/db/postgresql/PgConnection.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SqlLines.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The server's built-in types the values of the datasets come in.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

using TResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

TResult Held(PGresult* result) { return TResult(result, &PQclear); }

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

QByteArray SqlState(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

bool IsDateType(Oid type) { return type == DateOid || type == TimestampOid || type == TimestamptzOid; }
bool IsWholeType(Oid type) { return type == Int2Oid || type == Int4Oid || type == Int8Oid || type == OidOid; }

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+zz]", as the server writes a date under
// DateStyle ISO, read as a TDateTime; the zone of a timestamptz is the
// session's, left as it is. A session of another DateStyle is told.
TDateTime DateTimeOfText(const char* text, PGconn* conn) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) < 3) {
        const char* style = PQparameterStatus(conn, "DateStyle");
        throw EDatabaseError(QStringLiteral("O servidor escreveu a data \"%1\" com DateStyle = %2: a sessão do PostgreSQL deve "
                                            "ter DateStyle = ISO, DMY (nas opções da conexão ou em ALTER DATABASE ... SET).")
                                 .arg(QString::fromUtf8(text), QString::fromUtf8(style ? style : "?")));
    }
    double fraction = 0;
    if (const char* point = std::strchr(text, '.')) fraction = std::atof(point);
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second + fraction) / 86400.0;
}

}  // namespace

QByteArray PgTimestampText(TDateTime value) {
    const TDateParts d = DecodeDate(value);
    const TTimeParts t = DecodeTime(value);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, t.hour, t.minute, t.second,
                             t.millisecond)
        .toLatin1();
}

namespace {

QByteArray TextOfNumber(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

// A value as the text of the type the server gave its parameter: a
// TDateTime bound against a date is the date, a real against a whole
// number is rounded as Oracle assigns it; a blob goes in binary.
QByteArray ParamText(const QVariant& value, Oid type, int& format) {
    format = 0;
    if (value.metaType() == QMetaType::fromType<TDbDateTime>()) {
        const double date = value.value<TDbDateTime>().value;
        return IsWholeType(type) || type == NumericOid || type == Float8Oid ? TextOfNumber(date) : PgTimestampText(date);
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        format = 1;
        return value.toByteArray();
    case QMetaType::Bool: return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        if (IsDateType(type)) return PgTimestampText(number);
        if (IsWholeType(type) || type == BoolOid) return QByteArray::number(qint64(std::llround(number)));
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) return QByteArray::number(value.toLongLong());
        return TextOfNumber(number);
    }
    default: return value.toString().toUtf8();
    }
}

// The type a value of the run gives a parameter whose type the statement
// leaves open; a null leaves it open, unless nothing else settles it.
Oid TypeOfValue(const QVariant& value, bool nullAsText) {
    if (value.isNull()) return nullAsText ? Oid(TextOid) : Oid(0);
    if (value.metaType() == QMetaType::fromType<TDbDateTime>()) return TimestampOid;
    switch (value.typeId()) {
    case QMetaType::QByteArray: return ByteaOid;
    case QMetaType::Double:
    case QMetaType::Float: return NumericOid;  // Oracle's NUMBER: a function of numbers takes numeric, as a float8 column does
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Int8Oid;
    default: return TextOid;
    }
}

// The statement's "?N" as the server numbers parameters, "$1" up to the
// count of those it names: a statement of a block names only some of the
// block's. `positions` gets the block's position of each, in order.
QByteArray NumberedForServer(const QString& sql, std::vector<int>& positions) {
    QString out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        if (c == u'\'' || c == u'"') {
            for (; j < n; ++j)
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) ++j;
                    else break;
                }
            j = std::min(j + 1, n);
        } else if (c == u'-' && j < n && sql[j] == u'-') {
            while (j < n && sql[j] != u'\n') ++j;
        } else if (c == u'/' && j < n && sql[j] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), j + 1);
            j = end < 0 ? n : end + 2;
        } else if (c == u'?' && j < n && sql[j].isDigit()) {
            while (j < n && sql[j].isDigit()) ++j;
            const int position = sql.mid(i + 1, j - i - 1).toInt();
            auto it = std::find(positions.begin(), positions.end(), position);
            if (it == positions.end()) it = positions.insert(positions.end(), position);
            out += u'$' + QString::number(it - positions.begin() + 1);
            i = j;
            continue;
        }
        out += sql.mid(i, j - i);
        i = j;
    }
    return out.toUtf8();
}

// How a column's values are read, by the type the server gives it.
enum class TRead : quint8 { Whole, Boolean, Real, Numeric, Date, Blob, Text };

TRead ReadOf(Oid type) {
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid: return TRead::Whole;
    case BoolOid: return TRead::Boolean;
    case Float4Oid:
    case Float8Oid: return TRead::Real;
    case NumericOid: return TRead::Numeric;
    case DateOid:
    case TimestampOid:
    case TimestamptzOid: return TRead::Date;
    case ByteaOid: return TRead::Blob;
    default: return TRead::Text;
    }
}

// The column's type as an Oracle column declares it, which the datasets
// read their fields from.
QByteArray DeclaredTypeOf(Oid type, int modifier) {
    switch (ReadOf(type)) {
    case TRead::Whole: return "INTEGER";
    case TRead::Real: return "FLOAT";
    case TRead::Numeric:
        if (modifier < 4) return "NUMBER";
        return "NUMBER(" + QByteArray::number((modifier - 4) >> 16) + "," + QByteArray::number((modifier - 4) & 0xffff) + ")";
    case TRead::Date: return "DATE";
    case TRead::Blob: return "BLOB";
    case TRead::Boolean: return {};
    case TRead::Text:
        // text, varchar, char and orafce's varchar2 keep their size as varchar does
        return modifier >= 4 ? "VARCHAR2(" + QByteArray::number(modifier - 4) + ")" : "VARCHAR2";
    }
    return {};
}

// A number as SQLite's NUMBER columns give it: whole when it has no
// fraction, real otherwise.
void ReadNumeric(const char* text, int length, TDbValue& v) {
    const char* point = std::strchr(text, '.');
    const bool whole = !std::strpbrk(text, "eEN") && length <= 18 &&
                       (!point || std::strspn(point + 1, "0") == std::strlen(point + 1));
    if (whole) {
        v.kind = TColumnKind::Integer;
        v.i = std::strtoll(text, nullptr, 10);
    } else {
        v.kind = TColumnKind::Real;
        v.d = std::strtod(text, nullptr);
    }
}

// A name the server folded to lower case was not quoted: Oracle gives it
// in upper case. A quoted name keeps its case.
QByteArray OracleName(const char* name) {
    const QByteArray text(name);
    for (const char c : text)
        if (c >= 'A' && c <= 'Z') return text;
    return text.toUpper();
}

// A statement of PostgreSQL's own dialect; raises EDatabaseError naming it.
TResult Asked(TPgLink& link, const QByteArray& sql) {
    TResult result = Held(link.Exec(sql.constData()));
    if (!Succeeded(result.get())) RaisePgError(link.Conn(), result.get(), QString::fromUtf8(sql));
    return result;
}

// A command whose failure is already being told.
void Quietly(TPgLink& link, const char* sql) { PQclear(link.Exec(sql)); }

QByteArray DeallocateCommand(const TPgPrepared& prepared) {
    return "DEALLOCATE " + QuotedName(QString::fromLatin1(prepared.name)).toLatin1() + ';';
}

bool Busy(const QByteArray& state) {
    // deadlock, lock not available or lock timeout, serialisation failure
    return state == "40P01" || state == "55P03" || state == "40001";
}

class TPgStatement : public TDbStatement {
public:
    struct Part {
        TTranslatedStatement::Kind kind;
        size_t target;
        QByteArray sql;
        std::vector<int> positions;
        TPgPrepared prepared;
    };
    using TParts = std::vector<Part>;

    TPgStatement(std::shared_ptr<TPgLink> link, std::weak_ptr<TPgStatementCache> cache, TParts parts, bool block,
                 QString text, int rowNumberColumn)
        : link_(std::move(link)),
          conn_(link_->Conn()),
          cache_(std::move(cache)),
          parts_(std::move(parts)),
          block_(block),
          text_(std::move(text)),
          rowNumberColumn_(rowNumberColumn) {}

    ~TPgStatement() override { Release(cache_, parts_, reusable_); }

    // Back to the cache, unless the statement failed: then it goes from the server.
    static void Release(const std::weak_ptr<TPgStatementCache>& cache, TParts& parts, bool reusable) {
        const auto kept = cache.lock();
        if (!kept) return;
        for (Part& p : parts) {
            if (p.prepared.name.isEmpty()) continue;
            if (reusable) kept->Give(p.sql, std::move(p.prepared));
            else kept->Deallocate(p.prepared);
        }
    }

    void Bind(int position, const QVariant& value) override {
        if (position < 1) return;
        if (size_t(position) > values_.size()) values_.resize(size_t(position));
        values_[size_t(position) - 1] = value;
    }

    bool Step() override {
        if (block_) {
            if (!ran_) RunBlock();
            ran_ = true;
            return false;
        }
        Part& part = parts_.back();
        if (!ran_) {
            ran_ = true;
            if (part.kind == TTranslatedStatement::Kind::Commit || part.kind == TTranslatedStatement::Kind::Rollback) {
                if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
                    Run(part.kind == TTranslatedStatement::Kind::Commit ? "COMMIT" : "ROLLBACK");
                return false;
            }
            result_ = Execute(part);
            DescribeColumns();
        }
        if (!result_ || current_ + 1 >= PQntuples(result_.get())) return false;
        ++current_;
        ++rowNumber_;
        return true;
    }

    int ColumnCount() const override { return int(names_.size()); }
    QByteArrayView ColumnName(int c) const override { return names_.at(size_t(c)); }
    QByteArrayView DeclaredType(int c) const override { return declared_.at(size_t(c)); }

    void ReadRow(TDbValue* values, int count) const override {
        PGresult* const r = result_.get();
        for (int c = 0; c < count; ++c) {
            TDbValue& v = values[c];
            v = TDbValue();
            if (c == rowNumberColumn_) {  // the row's number, counted here: its column holds a null
                v.kind = TColumnKind::Integer;
                v.i = rowNumber_;
                continue;
            }
            if (!r || PQgetisnull(r, current_, c)) continue;
            const char* text = PQgetvalue(r, current_, c);
            const int length = PQgetlength(r, current_, c);
            switch (reads_[size_t(c)]) {
            case TRead::Whole:
                v.kind = TColumnKind::Integer;
                v.i = std::strtoll(text, nullptr, 10);
                break;
            case TRead::Boolean:
                v.kind = TColumnKind::Integer;
                v.i = text[0] == 't' ? 1 : 0;
                break;
            case TRead::Real:
                v.kind = TColumnKind::Real;
                v.d = std::strtod(text, nullptr);
                break;
            case TRead::Numeric: ReadNumeric(text, length, v); break;
            case TRead::Date:
                v.kind = TColumnKind::Real;
                v.d = DateTimeOfText(text, conn_);
                break;
            case TRead::Blob: {
                size_t size = 0;
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
                blobs_[size_t(c)] = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
                PQfreemem(bytes);
                v.kind = TColumnKind::Blob;
                v.p = blobs_[size_t(c)].constData();
                v.size = quint32(size);
                break;
            }
            case TRead::Text:
                v.kind = TColumnKind::Text;
                v.p = text;
                v.size = quint32(length);
                break;
            }
        }
    }

    qint64 RowsAffected() const override {
        if (block_ || !result_) return block_ ? -1 : 0;
        return std::atoll(PQcmdTuples(result_.get()));
    }

    std::shared_ptr<const TColumnLayout> KeptLayout() const override { return parts_.back().prepared.layout; }
    void KeepLayout(std::shared_ptr<const TColumnLayout> layout) override { parts_.back().prepared.layout = std::move(layout); }

    bool Rewind() override {
        if (!reusable_) return false;
        result_.reset();
        values_.clear();
        current_ = -1;
        rowNumber_ = 0;
        ran_ = false;
        return true;
    }

private:
    // An anonymous block is atomic, as on Oracle: when it fails, none of
    // its statements is left; what its COMMIT committed stays.
    void RunBlock() {
        bool own = PQtransactionStatus(conn_) == PQTRANS_IDLE;
        Run(own ? "BEGIN" : "SAVEPOINT oracle_block");
        try {
            for (size_t next = 0; next < parts_.size();) {
                Part& part = parts_[next];
                switch (part.kind) {
                case TTranslatedStatement::Kind::Jump: next = part.target; continue;
                case TTranslatedStatement::Kind::Test: {
                    const TResult test = Execute(part);
                    const bool holds = PQntuples(test.get()) > 0 && std::atoi(PQgetvalue(test.get(), 0, 0)) != 0;
                    next = holds ? next + 1 : part.target;
                    continue;
                }
                case TTranslatedStatement::Kind::Commit:
                case TTranslatedStatement::Kind::Rollback:
                    // ends the transaction that is open; the statements after it are a transaction of their own
                    Run(part.kind == TTranslatedStatement::Kind::Commit ? "COMMIT" : "ROLLBACK");
                    Run("BEGIN");
                    own = true;
                    break;
                case TTranslatedStatement::Kind::Sql: Execute(part); break;
                }
                ++next;
            }
        } catch (...) {
            Quietly(*link_, own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT oracle_block; RELEASE SAVEPOINT oracle_block");
            throw;
        }
        Run(own ? "COMMIT" : "RELEASE SAVEPOINT oracle_block");
    }

    // A statement that fails inside a transaction undoes only itself, as on
    // Oracle: PostgreSQL would abort the whole transaction. Its savepoint
    // goes with it to the server and comes back with its answer.
    TResult Execute(Part& part) {
        const bool guarded = PQtransactionStatus(conn_) != PQTRANS_IDLE;
        if (part.prepared.name.isEmpty()) PrepareOnServer(part, guarded);
        std::vector<std::function<int(PGconn*)>> sends;
        if (guarded) sends.push_back(Sends("SAVEPOINT tarvelo_statement"));
        TParamTexts texts = TextsOf(part);
        sends.push_back([&](PGconn* conn) {
            return PQsendQueryPrepared(conn, part.prepared.name.constData(), int(texts.pointers.size()), texts.pointers.data(),
                                       texts.lengths.data(), texts.formats.data(), 0);
        });
        if (guarded) sends.push_back(Sends("RELEASE SAVEPOINT tarvelo_statement"));
        std::vector<TResult> results = Answers(link_->Together(sends));
        TResult& result = results[guarded ? 1 : 0];
        if (guarded && !Succeeded(results[0].get())) Fail(results[0].get());
        if (!Succeeded(result.get())) {
            if (guarded) Quietly(*link_, "ROLLBACK TO SAVEPOINT tarvelo_statement; RELEASE SAVEPOINT tarvelo_statement");
            Fail(result.get());
        }
        if (guarded && !Succeeded(results[2].get())) Fail(results[2].get());
        return std::move(result);
    }

    static std::function<int(PGconn*)> Sends(const char* command) {
        return [command](PGconn* conn) { return PQsendQueryParams(conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0); };
    }

    static std::vector<TResult> Answers(const std::vector<PGresult*>& results) {
        std::vector<TResult> held;
        held.reserve(results.size());
        for (PGresult* r : results) held.push_back(Held(r));
        return held;
    }

    const QVariant& ValueAt(int position) const {
        static const QVariant null;
        return size_t(position) <= values_.size() ? values_[size_t(position) - 1] : null;
    }

    // A parameter's type at each try of a prepare: first the types that
    // served the text before, or else those of the values that can only be
    // Oracle's dates and numbers (TRUNC of a date is ambiguous to the server,
    // a real in MOD(:x, 1) would be taken for a whole); then none, as the
    // server infers them (a parameter alone in a select list, an overloaded
    // function, uses that infer different types); then every value's, a
    // null's as text at the last.
    static Oid TypeAtTry(int attempt, const std::vector<Oid>& kept, size_t k, const QVariant& value) {
        const bool dateOrReal = value.metaType() == QMetaType::fromType<TDbDateTime>() ||
                                value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        switch (attempt) {
        case 1: return !kept.empty() ? kept[k] : dateOrReal ? TypeOfValue(value, false) : Oid(0);
        case 2: return Oid(0);
        default: return TypeOfValue(value, attempt == LastTry);
        }
    }
    static constexpr int LastTry = 4;

    // The types that served a try past the first are kept for the text's
    // next prepare, which then needs no second try. Prepared and described
    // in one round trip, inside a transaction under a savepoint, which a
    // failed prepare rolls back to.
    void PrepareOnServer(Part& part, bool guarded) {
        const auto cache = cache_.lock();
        if (!cache) Fail(nullptr);
        const QByteArray name = cache->NewName();
        const int count = int(part.positions.size());
        const std::vector<Oid> kept = cache->TypesOf(part.sql);
        std::vector<Oid> types(size_t(count), 0);
        for (int attempt = 1;; ++attempt) {
            for (int k = 0; k < count; ++k)
                types[size_t(k)] = TypeAtTry(attempt, kept, size_t(k), ValueAt(part.positions[size_t(k)]));
            std::vector<std::function<int(PGconn*)>> sends;
            if (guarded) sends.push_back(Sends("SAVEPOINT tarvelo_statement"));
            sends.push_back([&](PGconn* conn) { return PQsendPrepare(conn, name.constData(), part.sql.constData(), count, types.data()); });
            sends.push_back([&](PGconn* conn) { return PQsendDescribePrepared(conn, name.constData()); });
            if (guarded) sends.push_back(Sends("RELEASE SAVEPOINT tarvelo_statement"));
            const std::vector<TResult> results = Answers(link_->Together(sends));
            const size_t at = guarded ? 1 : 0;
            if (guarded && !Succeeded(results[0].get())) Fail(results[0].get());
            const PGresult* prepared = results[at].get();
            if (Succeeded(prepared)) {
                const PGresult* described = results[at + 1].get();
                if (!Succeeded(described)) Fail(described);
                if (guarded && !Succeeded(results[at + 2].get())) Fail(results[at + 2].get());
                part.prepared.name = name;
                part.prepared.paramTypes.resize(size_t(count));
                for (int k = 0; k < count; ++k) part.prepared.paramTypes[size_t(k)] = PQparamtype(described, k);
                if (attempt > 1) cache->KeepTypes(part.sql, types);
                return;
            }
            if (guarded) Quietly(*link_, "ROLLBACK TO SAVEPOINT tarvelo_statement; RELEASE SAVEPOINT tarvelo_statement");
            const QByteArray state = SqlState(prepared);
            // untyped, ambiguous (a function's or a parameter's two types), no function, a type mismatch
            const bool untyped = state == "42P18" || state == "42725" || state == "42P08" || state == "42883" || state == "42804";
            if (!untyped || attempt == LastTry) Fail(prepared);
        }
    }

    // The run's values as the texts of the types the server gave its parameters.
    struct TParamTexts {
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        std::vector<int> lengths, formats;
    };

    TParamTexts TextsOf(const Part& part) const {
        const size_t count = part.positions.size();
        TParamTexts t{std::vector<QByteArray>(count), std::vector<const char*>(count, nullptr), std::vector<int>(count, 0),
                      std::vector<int>(count, 0)};
        for (size_t k = 0; k < count; ++k) {
            const QVariant& value = ValueAt(part.positions[k]);
            if (value.isNull()) continue;
            t.texts[k] = ParamText(value, part.prepared.paramTypes[k], t.formats[k]);
            t.pointers[k] = t.texts[k].constData();
            t.lengths[k] = int(t.texts[k].size());
        }
        return t;
    }

    void DescribeColumns() {
        names_.clear();
        declared_.clear();
        reads_.clear();
        PGresult* const r = result_.get();
        const int columns = PQnfields(r);
        for (int c = 0; c < columns; ++c) {
            names_.push_back(OracleName(PQfname(r, c)));
            declared_.push_back(DeclaredTypeOf(PQftype(r, c), PQfmod(r, c)));
            reads_.push_back(ReadOf(PQftype(r, c)));
        }
        blobs_.assign(size_t(columns), {});
    }

    void Run(const char* sql) {
        const TResult result = Held(link_->Exec(sql));
        if (!Succeeded(result.get())) Fail(result.get());
    }

    [[noreturn]] void Fail(const PGresult* result) {
        reusable_ = false;
        RaisePgError(conn_, result, text_);
    }

    std::shared_ptr<TPgLink> link_;
    PGconn* conn_;  // the link's, for what libpq answers without asking the server
    std::weak_ptr<TPgStatementCache> cache_;
    TParts parts_;
    bool block_;
    QString text_;
    int rowNumberColumn_;
    std::vector<QVariant> values_;
    TResult result_ = Held(nullptr);
    std::vector<QByteArray> names_, declared_;
    std::vector<TRead> reads_;
    mutable std::vector<QByteArray> blobs_;
    int current_ = -1;
    qint64 rowNumber_ = 0;
    bool ran_ = false;
    bool reusable_ = true;
};

}  // namespace

PGresult* PgExec(PGconn* conn, const QByteArray& sql) {
    PGresult* result = PQexec(conn, sql.constData());
    if (!Succeeded(result)) {
        const TResult held = Held(result);
        RaisePgError(conn, result, QString::fromUtf8(sql));
    }
    return result;
}

void RaisePgError(PGconn* conn, const PGresult* result, const QString& context) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    const QByteArray state = SqlState(result);
    const auto told = [&](const QString& text) { return context.isEmpty() ? text : text + u'\n' + StatementHeading(context); };
    // libpq's own account of a lost session runs over lines: its first says what happened
    if (PQstatus(conn) == CONNECTION_BAD)
        throw EConnectionLost(told(ConnectionLostMessage(message.section(u'\n', 0, 0).remove(QStringLiteral("FATAL:")).trimmed())));
    if (Busy(state)) message = BusyDatabaseMessage(message);
    else if (state == "57014") message = TimeoutMessage(message);
    else if (state == "25P02")
        message = QStringLiteral("A transação aberta nesta conexão já falhou num comando anterior, e o servidor não executa "
                                 "outro até ela ser desfeita (ROLLBACK): o comando abaixo não foi executado (%1).").arg(message);
    throw EDatabaseError(told(message));
}

TPgPrepared TPgStatementCache::Take(const QByteArray& sql) {
    const auto it = idle_.find(sql);
    if (it == idle_.end()) return {};
    TPgPrepared prepared = std::move(it.value());
    idle_.erase(it);
    return prepared;
}

void TPgStatementCache::Give(const QByteArray& sql, TPgPrepared prepared) {
    // as many as the SQLite driver keeps
    static constexpr qsizetype Capacity = 128;
    if (idle_.size() >= Capacity) {
        Deallocate(idle_.begin().value());
        idle_.erase(idle_.begin());
    }
    idle_.insert(sql, std::move(prepared));
}

void TPgStatementCache::Deallocate(const TPgPrepared& prepared) { Quietly(*link_, DeallocateCommand(prepared).constData()); }

std::vector<Oid> TPgStatementCache::TypesOf(const QByteArray& sql) const { return types_.value(sql); }

void TPgStatementCache::KeepTypes(const QByteArray& sql, std::vector<Oid> types) {
    if (types_.size() >= TypesKept) types_.clear();
    types_.insert(sql, std::move(types));
}

void TPgStatementCache::Clear(const QByteArray& before) {
    QByteArray commands = before;
    for (const TPgPrepared& prepared : std::as_const(idle_)) commands += DeallocateCommand(prepared);
    idle_.clear();
    if (!commands.isEmpty()) Quietly(*link_, commands.constData());
}

std::unique_ptr<TPgConnection> TPgConnection::Borrow(PGconn* conn) {
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(QStringLiteral("A conexão com o PostgreSQL não está aberta: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    return std::unique_ptr<TPgConnection>(new TPgConnection(conn));
}

PGresult* TPgLink::Exec(const char* sql) {
    ++roundTrips_;
    return PQexec(conn_, sql);
}

std::vector<PGresult*> TPgLink::Together(const std::vector<std::function<int(PGconn*)>>& sends) {
    ++roundTrips_;
    std::vector<PGresult*> results;
    if (!PQenterPipelineMode(conn_)) return std::vector<PGresult*>(sends.size(), nullptr);
    size_t sent = 0;
    while (sent < sends.size() && sends[sent](conn_)) ++sent;
    PQpipelineSync(conn_);
    for (size_t k = 0; k < sent; ++k) {
        results.push_back(PQgetResult(conn_));
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    }
    results.resize(sends.size(), nullptr);
    // up to the sync's own answer, which leaves the connection as it was
    for (PGresult* r = PQgetResult(conn_); r; r = PQgetResult(conn_)) {
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced) break;
    }
    PQexitPipelineMode(conn_);
    return results;
}

TPgConnection::TPgConnection(PGconn* conn)
    : link_(std::make_shared<TPgLink>(conn)), cache_(std::make_shared<TPgStatementCache>(link_)) {
    catalog_.engine = TSqlEngine::PostgreSql;
}

TPgConnection::~TPgConnection() { cache_->Clear(RestoreJit()); }

void TPgConnection::FinalizeIdle() { cache_->Clear(RestoreJit()); }

void TPgConnection::TurnJitOff() {
    const TResult found = Asked(*link_, "SELECT current_setting('jit'), set_config('jit', 'off', false)");
    hostJit_ = PQgetvalue(found.get(), 0, 0);
}

QByteArray TPgConnection::RestoreJit() {
    if (hostJit_.isEmpty()) return {};
    const QByteArray command = "SET jit = '" + hostJit_.replace('\'', "''") + "';";
    hostJit_.clear();
    return command;
}

// One question to the server: orafce, the schemas and the functions.
QStringList TPgConnection::Lacking(const QStringList& schemas, const QStringList& functions) {
    QStringList names;
    for (const QString& schema : schemas) names << u'\'' + schema.toLower() + u'\'';
    const TResult found = Asked(*link_, QStringLiteral("SELECT 'E' || extname FROM pg_extension WHERE extname = 'orafce' "
                                                            "UNION ALL SELECT 'S' || upper(nspname) FROM pg_namespace WHERE nspname IN (%1) "
                                                            "UNION ALL SELECT 'F' || upper(n.nspname || '.' || p.proname) FROM pg_proc p "
                                                            "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN (%1)")
                                                 .arg(names.join(u','))
                                                 .toUtf8());
    QSet<QString> present;
    for (int row = 0; row < PQntuples(found.get()); ++row) present.insert(QString::fromUtf8(PQgetvalue(found.get(), row, 0)));
    QStringList lacking;
    if (!present.contains(QStringLiteral("Eorafce"))) lacking << QStringLiteral("a extensão orafce (CREATE EXTENSION orafce)");
    for (const QString& schema : schemas)
        if (!present.contains(u'S' + schema)) lacking << QStringLiteral("o esquema %1").arg(schema);
    for (const QString& function : functions)
        if (!present.contains(u'F' + PgFunctionName(function))) lacking << QStringLiteral("a função %1").arg(function);
    return lacking;
}

// The packages' functions that take no argument, which the statements may
// call without parentheses, found in the schemas of the product.
const TTranslation& TPgConnection::Translated(const QString& sql) {
    if (const auto it = translations_.constFind(sql); it != translations_.cend()) return *it;
    if (!catalogLoaded_) {
        QStringList schemas;
        for (const QString& schema : OracleSchemas()) schemas << u'\'' + schema.toLower() + u'\'';
        const TResult names = Asked(*link_, QStringLiteral("SELECT upper(n.nspname || '.' || replace(p.proname, '$', '.')) FROM pg_proc p "
                                                                "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN (%1) "
                                                                "AND p.pronargs = p.pronargdefaults")
                                                     .arg(schemas.join(u','))
                                                     .toUtf8());
        for (int row = 0; row < PQntuples(names.get()); ++row) catalog_.functions.insert(QString::fromUtf8(PQgetvalue(names.get(), row, 0)));
        catalogLoaded_ = true;
    }
    if (size_t(translations_.size()) >= TranslationsKept) translations_.clear();
    return *translations_.insert(sql, TranslateOracle(sql, catalog_));
}

std::unique_ptr<TDbStatement> TPgConnection::Prepare(const QString& sql) {
    if (hostJit_.isEmpty()) TurnJitOff();
    const TTranslation& translation = Translated(sql);
    TPgStatement::TParts parts;
    parts.reserve(translation.statements.size());
    for (const TTranslatedStatement& s : translation.statements) {
        TPgStatement::Part part{s.kind, s.target, {}, {}, {}};
        part.sql = NumberedForServer(s.sql, part.positions);
        if (s.kind == TTranslatedStatement::Kind::Sql || s.kind == TTranslatedStatement::Kind::Test)
            part.prepared = cache_->Take(part.sql);
        parts.push_back(std::move(part));
    }
    const QString shown = translation.secret ? QStringLiteral("SET ROLE") : sql;
    return std::make_unique<TPgStatement>(link_, cache_, std::move(parts), translation.block, shown,
                                          translation.block ? -1 : translation.statements.back().rowNumberColumn);
}

bool TPgConnection::InTransaction() const { return PQtransactionStatus(link_->Conn()) != PQTRANS_IDLE; }

void TPgConnection::Command(const QByteArray& sql) { Asked(*link_, sql); }

// Read committed, the server's default and Oracle's.
void TPgConnection::StartTransaction() {
    if (InTransaction()) throw EDatabaseError(QStringLiteral("Já existe uma transação ativa"));
    Command("BEGIN");
}

// A transaction the server aborted ends in a rollback when committed: that
// is told, never taken for a commit.
void TPgConnection::Commit() {
    const TResult result = Asked(*link_, "COMMIT");
    if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
        throw EDatabaseError(QStringLiteral("A transação foi desfeita pelo servidor; nada foi gravado.\nCOMMIT"));
}

void TPgConnection::Rollback() { Command("ROLLBACK"); }

void TPgConnection::Savepoint(const QString& name) {
    if (!InTransaction()) throw EDatabaseError(QStringLiteral("Não há transação ativa"));
    Command("SAVEPOINT " + QuotedName(name).toUtf8());
}

void TPgConnection::RollbackToSavepoint(const QString& name) {
    const QByteArray quoted = QuotedName(name).toUtf8();
    Command("ROLLBACK TO SAVEPOINT " + quoted + "; RELEASE SAVEPOINT " + quoted);
}
