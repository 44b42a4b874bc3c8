#include "platform/db/Params.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

}  // namespace

bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    // A name is mostly written as it stands: saves 13 M of bench_lookup n:10000's 2,613 M at 3ea9774
    if (a == b) return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if ((x | y) >= 0x80) return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive) == 0;
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z') return false;
    }
    return true;
}

void TParam::SetValue(const QVariant& v) {
    // Dates travel as TDateTime numbers.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const bool dateOnly = v.typeId() == QMetaType::QDate;
        Value_ = dateOnly ? FromQDate(v.toDate()) : FromQDateTime(v.toDateTime());
        if (DataType == TFieldType::ftUnknown) DataType = dateOnly ? TFieldType::ftDate : TFieldType::ftDateTime;
        return;
    }
    Value_ = v;
    if (DataType != TFieldType::ftUnknown || v.isNull()) return;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: DataType = TFieldType::ftInteger; break;
    case QMetaType::Double:
    case QMetaType::Float: DataType = TFieldType::ftFloat; break;
    case QMetaType::Bool: DataType = TFieldType::ftBoolean; break;
    case QMetaType::QByteArray: DataType = TFieldType::ftBlob; break;
    default: DataType = TFieldType::ftString; break;
    }
}

QString TParam::AsString() const {
    if (IsNull()) return {};
    switch (DataType) {
    case TFieldType::ftFloat: return FloatToStr(Value_.toDouble());
    case TFieldType::ftDate: return DateToStr(Value_.toDouble());
    case TFieldType::ftDateTime: return DateTimeToStr(Value_.toDouble());
    default: return Value_.toString();
    }
}

double TParam::AsFloat() const {
    if (IsNull()) return 0;
    if (Value_.typeId() == QMetaType::QString) return StrToFloat(Value_.toString());
    return Value_.toDouble();
}

qint64 TParam::AsInteger() const {
    if (IsNull()) return 0;
    if (Value_.typeId() == QMetaType::QString) return StrToInt64(Value_.toString());
    return Value_.toLongLong();
}

namespace {

// A name as it stands, an ASCII one read byte by byte.
// Without Qt's decoding: saves 15 M of bench_lookup n:10000's 2,613 M at 3ea9774
bool SameText(QStringView text, QAnyStringView name) {
    return name.visit([text](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            return text == view;
        } else {
            const qsizetype common = std::min(text.size(), view.size());
            for (qsizetype i = 0; i < common; ++i) {
                const uchar c = uchar(view.data()[i]);
                if (c >= 0x80) return QAnyStringView::equal(text, view);
                if (text[i].unicode() != c) return false;
            }
            return text.size() == view.size();
        }
    });
}

}  // namespace

TParam* TParams::FindParam(QAnyStringView name) {
    // Code names a parameter as its text does: the plain compare finds it before any folds case.
    for (auto& p : items_)
        if (SameText(p.Name, name)) return &p;
    const QString text = name.toString();
    for (auto& p : items_)
        if (SameName(p.Name, text)) return &p;
    return nullptr;
}

TParam& TParams::ParamByName(QAnyStringView name) {
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name.toString()));
}

void TParams::AssignValues(const TParams& other) {
    for (auto& p : items_) {
        for (const auto& o : other.items_) {
            if (!SameName(p.Name, o.Name)) continue;
            p = o;
            break;
        }
    }
}

void TParams::Rename(const QStringList& names) {
    // With no value to keep, made in place: saves 32 M of bench_lookup n:10000's 2,613 M at 3ea9774
    if (items_.isEmpty()) {
        for (const QString& name : names) Add(name);  // the list's names, not copies
        return;
    }
    TParams fresh;
    for (const QString& name : names) fresh.Add(name);
    fresh.AssignValues(*this);
    // Element by element: Qt 6.4's move assignment of a QVarLengthArray leaks the heap it held.
    items_.clear();
    for (TParam& p : fresh.items_) items_.push_back(std::move(p));
}

TParsedSql ParseSqlParams(const QString& sql) {
    TParsedSql parsed;
    QString& out = parsed.text;
    out.reserve(sql.size());
    const QStringView text(sql);
    qsizetype copied = 0;  // text before this position is already in out
    auto flush = [&](qsizetype upTo) {
        out += text.mid(copied, upTo - copied);
        copied = upTo;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? text.size() - 1 : end;
        } else if (c == u':' && i + 1 < text.size() && text[i + 1] == u':') {
            flush(i + 1);
            copied = ++i + 1;
        } else if (c == u':' && i + 1 < text.size() && IsNameChar(text[i + 1])) {
            flush(i);
            qsizetype end = i + 1;
            while (end < text.size() && IsNameChar(text[end])) ++end;
            const QStringView name = text.mid(i + 1, end - i - 1);
            qsizetype index = 0;
            while (index < parsed.names.size() && !SameName(name, parsed.names[index])) ++index;
            if (index == parsed.names.size()) parsed.names << name.toString();
            out += u'?';
            out += QString::number(index + 1);
            copied = end;
            i = end - 1;
        }
    }
    flush(text.size());
    return parsed;
}
