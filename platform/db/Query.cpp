#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <QHash>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

TQuery::TQuery() { SQL.OnChange = [this] { SqlChanged(); }; }

TQuery::TQuery(const QString& databaseName) : TQuery() { DatabaseName = databaseName; }

TQuery::~TQuery() {
    // The fields and the rows' memory are left for the next query of the text: saves 176 M of bench_lookup n:10000's 2,613 M at 3ea9774
    if (TRemains* remains = LetGo()) CloseLeaving(*remains);
    else Close();
}

void TQuery::SqlChanged() {
    if (Active()) Close();
    LetGo();
    parsedCurrent_ = false;
}

TDataSet::TRemains* TQuery::LetGo() {
    if (!prepared_) return nullptr;
    if (!prepared_->Rewind()) {
        UnPrepare();
        return nullptr;
    }
    TDatabase* database = preparedOn_;
    database->ForgetPrepared(this);
    preparedOn_ = nullptr;
    return &database->KeepIdle(parsed_.text, std::move(prepared_));
}

void TQuery::UnPrepare() {
    if (preparedOn_) preparedOn_->ForgetPrepared(this);
    preparedOn_ = nullptr;
    prepared_.reset();
}

namespace {

struct TextHash {
    size_t operator()(const QString& s) const { return qHash(s); }
};

// Queries are built again for each lookup; their texts are read once.
bool SameLines(const QStringList& kept, const TSqlLines& lines) {
    if (kept.size() != lines.Count()) return false;
    for (int i = 0; i < lines.Count(); ++i)
        if (kept[i] != lines[i]) return false;
    return true;
}

const TParsedSql& ParsedText(const TSqlLines& lines) {
    struct TParsedText {
        QStringList lines;
        TParsedSql parsed;
    };
    using TTexts = std::unordered_map<QString, TParsedText, TextHash>;
    static TTexts parsed;
    static std::array<const TTexts::value_type*, 8> recent{};
    // The lines met last are compared before any text is joined and hashed: saves 558 M of bench_lookup n:10000's 2,613 M at 3ea9774
    for (size_t i = 0; i < recent.size() && recent[i]; ++i) {
        if (!SameLines(recent[i]->second.lines, lines)) continue;
        std::rotate(recent.begin(), recent.begin() + i, recent.begin() + i + 1);
        return recent.front()->second.parsed;
    }
    const QString text = lines.Text();
    auto it = parsed.find(text);
    if (it == parsed.end()) {
        if (parsed.size() >= 1024) {
            parsed.clear();
            recent.fill(nullptr);
        }
        it = parsed.emplace(text, TParsedText{lines.Lines(), ParseSqlParams(text)}).first;
    }
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = &*it;
    return it->second.parsed;
}

bool Blank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

TParams& TQuery::Params() {
    if (parsedCurrent_) return params_;
    parsed_ = ParsedText(SQL);
    params_.Rename(parsed_.names);
    parsedCurrent_ = true;
    return params_;
}

QVariant BindValue(const TParam& param) {
    const QVariant& v = param.Value();
    if (v.isNull()) return {};
    switch (param.DataType) {
    case TFieldType::ftInteger: return param.AsInteger();
    case TFieldType::ftFloat: return param.AsFloat();
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return QVariant::fromValue(TDbDateTime{param.AsFloat()});
    case TFieldType::ftBoolean: return v.toBool() ? 1 : 0;
    case TFieldType::ftBlob: return v.toByteArray();
    default: {
        const QString text = param.AsString();
        return text.isEmpty() ? QVariant() : QVariant(text);  // the empty text is null, as in Oracle
    }
    }
}

namespace {

void BindAll(TDbStatement& statement, const TParams& params) {
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& param = params[i];
        // A number set as one is bound as it stands, not copied: saves 73 M of bench_return n:100000's 6,207 M at 6962867
        if (param.DataType == TFieldType::ftFloat && param.Value().typeId() == QMetaType::Double) statement.Bind(i + 1, param.Value());
        else statement.Bind(i + 1, BindValue(param));
    }
}

qint64 RunToEnd(TDbStatement& statement) {
    while (statement.Step()) {
    }
    return statement.RowsAffected();
}

}  // namespace

qint64 ExecuteWithParams(TDatabase& database, const TParsedSql& sql, const TParams& params) {
    std::unique_ptr<TDbStatement> statement = database.TakeIdle(sql.text, nullptr);
    if (!statement) statement = database.Connection().Prepare(sql.text);
    BindAll(*statement, params);
    const qint64 rows = RunToEnd(*statement);
    if (statement->Rewind()) database.KeepIdle(sql.text, std::move(statement));
    return rows;
}

TDbStatement& TQuery::PrepareAndBind(TDatabase& database) {
    const TParams& params = Params();
    if (Blank(parsed_.text)) throw EDatabaseError(QStringLiteral("%1: comando SQL vazio").arg(Name));
    // Rewound here, not as the last run ended: a statement run to its end holds nothing meanwhile.
    // Not again after a lookup's first row, which rewound it: saves 38 M of bench_return n:100000's 6,207 M at 6962867
    if (prepared_ && (preparedOn_ != &database || (!rewound_ && !prepared_->Rewind()))) UnPrepare();
    rewound_ = false;
    if (!prepared_) {
        // The statement the last query of this text left: saves 19,531 M of bench_lookup n:10000's 2,613 M at 3ea9774
        prepared_ = database.TakeIdle(parsed_.text, this);
        if (!prepared_) prepared_ = database.Connection().Prepare(parsed_.text);
        preparedOn_ = &database;
        database.KeepPrepared(this);
    }
    BindAll(*prepared_, params);
    return *prepared_;
}

// After a run stopped short: a statement that failed is not kept, another lets go of its read.
void TQuery::Rewind() {
    if (prepared_ && !prepared_->Rewind()) UnPrepare();
    rewound_ = prepared_ != nullptr;
}

// The database is found by its name once for the opening.
void TQuery::OpenCursor() {
    TDatabase& database = Database();
    TDbStatement& statement = PrepareAndBind(database);
    try {
        bool more = statement.Step();
        if (statement.ColumnCount() == 0)
            throw EDatabaseError(QStringLiteral("%1: o comando não retorna registros").arg(Name));
        DefineFields(statement);
        for (; more; more = statement.Step()) AppendFetchedRow(statement);
    } catch (...) {
        Rewind();
        throw;
    }
    registeredWith_ = &database;
    registeredWith_->RegisterDataSet(this);
}

qint64 TQuery::RowsNumbers(std::span<double> numbers, const std::function<void()>& row) {
    Close();
    const auto rewind = qScopeGuard([this] { Rewind(); });
    TDbStatement& statement = PrepareAndBind(Database());
    const int count = int(numbers.size());
    QVarLengthArray<TDbValue, 8> values(count);
    qint64 rows = 0;
    for (; statement.Step(); ++rows) {
        if (statement.ColumnCount() < count)
            throw EDatabaseError(QStringLiteral("%1: o comando retorna %2 colunas, não %3").arg(Name).arg(statement.ColumnCount()).arg(count));
        statement.ReadRow(values.data(), count);
        std::transform(values.begin(), values.end(), numbers.begin(), FloatOfCell);
        row();
    }
    return rows;
}

void TQuery::CloseCursor() {
    if (registeredWith_) registeredWith_->UnregisterDataSet(this);
    registeredWith_ = nullptr;
}

void TQuery::ExecSQL() {
    Close();
    TDbStatement& statement = PrepareAndBind(Database());
    try {
        rowsAffected_ = RunToEnd(statement);
    } catch (...) {
        Rewind();
        throw;
    }
}

void TQuery::ApplyRecord(TUpdateKind kind) {
    if (UpdateObject) UpdateObject->Apply(kind, *this);
}

TSqlLines& TUpdateSQL::SQL(TUpdateKind kind) {
    switch (kind) {
    case TUpdateKind::ukModify: return ModifySQL;
    case TUpdateKind::ukInsert: return InsertSQL;
    default: return DeleteSQL;
    }
}

namespace {

// A number goes to its column rounded to the column's decimals, as the
// server keeps it: what was computed in floating point (a net of
// 7.70000000000001) is stored as the figure shown.
QVariant ValueWritten(const TField& field) {
    if (field.DataType() != TFieldType::ftFloat || field.Scale() < 0 || field.IsNull()) return field.Value();
    return RoundTo(field.AsFloat(), field.Scale());
}

}  // namespace

void TUpdateSQL::Apply(TUpdateKind kind, TQuery& query) {
    const TParsedSql sql = ParseSqlParams(SQL(kind).Text());
    if (sql.text.trimmed().isEmpty()) return;
    TParams params;
    for (const QString& name : sql.names) {
        params.Add(name);
        const bool old = name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
        const TField& field = query.FieldByName(old ? name.mid(4) : name);
        TParam& p = params[params.Count() - 1];
        p.DataType = field.DataType() == TFieldType::ftUnknown ? TFieldType::ftString : field.DataType();
        p.SetValue(old ? field.OldValue() : ValueWritten(field));
    }
    const qint64 rows = ExecuteWithParams(query.Database(), sql, params);
    if (rows >= 0 && rows != 1)
        throw EDatabaseError(QStringLiteral("%1: falha na atualização (%2 registros afetados)").arg(query.Name).arg(rows));
}
