#include "platform/db/DataSet.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Blocks grow from small, so that a one-row lookup stays cheap; sizes in bytes.
constexpr size_t FirstBlock = 1024;
constexpr size_t LargestBlock = 256 * 1024;
[[noreturn]] void Fail(const QString& message) { throw EDatabaseError(message); }

bool IsNumber(TColumnKind k) { return k == TColumnKind::Integer || k == TColumnKind::Real; }

// The field a declared Oracle column type gives.
TFieldDef ReadDeclaredType(const QString& name, const QString& declared) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([A-Z0-9_ ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const auto m = pattern.match(declared.toUpper());
    const QString type = m.hasMatch() ? m.captured(1) : QString();
    const int precision = m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    TFieldDef def{name, TFieldType::ftUnknown, 0, false};
    if (!m.captured(2).isEmpty()) {
        def.precision = precision;
        def.scale = scale;
    }
    if (type.contains(u"CHAR") || type == u"TEXT" || type == u"CLOB" || type == u"LONG") {
        def.dataType = TFieldType::ftString;
        def.size = precision;
    } else if (type == u"NUMBER" || type == u"NUMERIC" || type == u"DECIMAL" || type == u"FLOAT" || type == u"REAL") {
        const bool whole = type == u"NUMBER" && precision > 0 && precision <= 9 && scale == 0;
        def.dataType = whole ? TFieldType::ftInteger : TFieldType::ftFloat;
    } else if (type.startsWith(u"INT") || type == u"SMALLINT") {
        def.dataType = TFieldType::ftInteger;
    } else if (type == u"DATE" || type == u"TIMESTAMP") {
        def.dataType = TFieldType::ftDateTime;
    } else if (type == u"BLOB" || type == u"LONG RAW" || type == u"RAW") {
        def.dataType = TFieldType::ftBlob;
    }
    return def;
}

// The name in upper case.
QString UpperName(QAnyStringView name) { return name.toString().toUpper(); }

}  // namespace

void TFieldIndex::Insert(QAnyStringView name, int index) {
    byUpperName_.insert_or_assign(UpperName(name), index);
    asked_.fill({});
}

int TFieldIndex::Find(QAnyStringView name) const {
    const QByteArrayView bytes(static_cast<const char*>(name.data()), name.size_bytes());
    const int encoding = name.visit([](auto view) {
        using View = decltype(view);
        return std::is_same_v<View, QStringView> ? 3 : std::is_same_v<View, QLatin1StringView> ? 2 : 1;
    });
    // The bytes are compared in place: saves 15 M of bench_lookup n:10000's 2,613 M at 3ea9774
    for (const TAsked& a : asked_)
        if (a.encoding == encoding && a.bytes.size() == bytes.size() &&
            std::memcmp(a.bytes.constData(), bytes.data(), size_t(bytes.size())) == 0)
            return a.index;
    const auto it = byUpperName_.find(UpperName(name));
    const int index = it == byUpperName_.end() ? -1 : it->second;
    asked_[nextAsked_++ % asked_.size()] = {encoding, bytes.toByteArray(), index};
    return index;
}

// ---------------------------------------------------------------- arena

template <typename T>
T* TDataSet::TBlocks<T>::TakeNew(size_t count) {
    while (block_ < blocks_.size() && count > Size(block_) - used_) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        const size_t last = blocks_.empty() ? 0 : Size(blocks_.size() - 1);
        const size_t grown = last ? std::min(last * 2, LargestBlock / sizeof(T)) : FirstBlock / sizeof(T);
        const size_t bytes = std::max(grown, count) * sizeof(T);
        blocks_.emplace_back(static_cast<T*>(::operator new(bytes)), TFree{bytes});
    }
    T* p = blocks_[block_].get() + used_;
    used_ += count;
    return p;
}

// ---------------------------------------------------------------- packed rows

// A row's values in one piece: a head, a tag byte for each value, its
// kind in the top three bits and its length in the other five, then the
// values themselves, each right after the one before: a whole number in
// the fewest of 0, 1, 2, 4 or 8 bytes that hold it, a real of a whole
// value (as dates and many amounts are) the same way and any other real
// in 8, a text or blob as its bytes, a null in none. A value of 30 bytes
// or more has a length of 31 in its tag and its own length in four bytes
// before it. The head is the number of values, the tags following it.
// Packed for memory: bench_return n:999000 peaks at 250 MB, bench_remessa_bradesco_cnab240 at 305 bytes an item.
//
// A fetched row refers to what rows fetched before it hold, as the items
// of a batch repeat their company, their supplier and their bank: a text
// of more than four bytes that such a row holds is a length of 30 and the
// number of that row's copy, in four bytes; tags such a row has are that
// row's, and the head numbers them, its top bit set, in place of the
// row's own. They are found by tables of the texts and tags met last at
// each hash, so what a row holds is one compare away; a text met again
// after its place was taken is copied again. Finding a value reads the
// tags before it: the dataset keeps where the values of the last row it
// read start, and rows of the same tags of no long value start them alike.
// Sharing saves 56% of bench_remessa_bradesco_cnab240 n:530000's memory (731 → 318 bytes an item).

namespace {

constexpr int KindShift = 5;
constexpr quint8 KeptText = 30;
constexpr quint8 LongValue = 31;
constexpr size_t KeptBytes = sizeof(quint32);
constexpr quint32 SharedTags = 0x80000000u;
// The tables of a row's texts and tags grow with the rows fetched, so a
// lookup's one row makes none; past this many places a table just repeats.
constexpr size_t FewestPlaces = 64;
constexpr size_t MostTextPlaces = 64 * 1024;
constexpr size_t MostTagsPlaces = 4096;

// The fewest of 0, 1, 2, 4 or 8 bytes that hold the number with its sign.
size_t IntegerBytes(qint64 v) {
    if (v == 0) return 0;
    if (v == qint8(v)) return 1;
    if (v == qint16(v)) return 2;
    if (v == qint32(v)) return 4;
    return 8;
}

// The whole number a real holds exactly in fewer than 8 bytes.
bool WholeReal(double d, qint64& whole) {
    if (d == 0 && std::signbit(d)) return false;  // -0 keeps its sign
    if (!(std::fabs(d) < 2147483648.0)) return false;
    whole = qint64(d);  // cut towards zero: the same value only when whole
    return double(whole) == d;
}

// Writes the number's low bytes, and up to eight: the caller has room for them
// and counts only those the number takes.
size_t WriteInteger(uchar* at, qint64 v) {
    qToUnaligned(qToLittleEndian(v), at);
    return IntegerBytes(v);
}

qint64 ReadInteger(const uchar* at, size_t bytes) {
    switch (bytes) {
    case 0: return 0;
    case 1: return qint8(*at);
    case 2: return qFromLittleEndian<qint16>(at);
    case 4: return qFromLittleEndian<qint32>(at);
    default: return qFromLittleEndian<qint64>(at);
    }
}

// A place in a table of a power of two places; the texts are short, so
// eight bytes a step.
size_t PlaceOf(const void* bytes, size_t size, size_t places) {
    const auto* b = static_cast<const uchar*>(bytes);
    quint64 h = size * 0x9E3779B97F4A7C15ull;
    quint64 word = 0;
    for (; size >= sizeof(word); size -= sizeof(word), b += sizeof(word)) {
        std::memcpy(&word, b, sizeof(word));
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    word = 0;
    std::memcpy(&word, b, size);
    h = (h ^ word) * 0x94D049BB133111EBull;
    return size_t(h ^ h >> 32) & (places - 1);
}

size_t PlacesFor(size_t rows, size_t most) {
    size_t places = FewestPlaces;
    while (places <= rows && places < most) places *= 2;
    return places;
}

}  // namespace

void TDataSet::SizeSharing() {
    sharing_ = true;
    const auto grow = [rows = rows_.size()](auto& places, size_t most) {
        if (const size_t wanted = PlacesFor(rows, most); places.size() < wanted) places.assign(wanted, {});
    };
    grow(textPlaces_, MostTextPlaces);
    grow(tagsPlaces_, MostTagsPlaces);
}

void TDataSet::ForgetSharing() {
    if (!sharing_) return;
    sharing_ = false;
    std::fill(textPlaces_.begin(), textPlaces_.end(), TTextPlace{});
    std::fill(tagsPlaces_.begin(), tagsPlaces_.end(), TTagsPlace{});
    keptTexts_.clear();
    sharedTags_.clear();
}

bool TDataSet::FindKept(const TCell& c, quint32& kept) {
    TTextPlace& place = textPlaces_[PlaceOf(c.p, c.size, textPlaces_.size())];
    if (!place.p || place.size != c.size || std::memcmp(place.p, c.p, c.size) != 0) return false;
    if (!place.kept) {
        keptTexts_.push_back({place.p, place.size});
        place.kept = quint32(keptTexts_.size());
    }
    kept = place.kept - 1;
    return true;
}

// One pass writes the values after one another into a scratch piece, and
// the row is the head and that piece, copied where it stays.
TDataSet::TPacked TDataSet::Pack(const TCell* cells, size_t count, bool shared) {
    if (shared) SizeSharing();
    auto& head = packing_.head;
    head.resize(qsizetype(sizeof(quint32) + count));
    qToUnaligned(quint32(count), head.data());
    uchar* const tags = head.data() + sizeof(quint32);
    auto& body = packing_.body;
    auto& inlineTexts = packing_.inlineTexts;  // the texts later rows may refer to: where in the body, and their length
    inlineTexts.clear();
    constexpr size_t Widest = sizeof(quint32) + sizeof(qint64);  // a kept text's number, a long value's length, a number
    body.resize(qsizetype(count * Widest));
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        const TCell& c = cells[i];
        const quint8 kind = quint8(quint8(c.kind) << KindShift);
        qint64 whole = 0;
        switch (c.kind) {
        case TColumnKind::Null: tags[i] = kind; continue;
        case TColumnKind::Integer: whole = c.i; break;
        case TColumnKind::Real:
            if (WholeReal(c.d, whole)) break;
            std::memcpy(body.data() + used, &c.d, sizeof(double));
            tags[i] = quint8(kind | sizeof(double));
            used += sizeof(double);
            continue;
        default: {  // a text or blob: one longer than a reference may be one a row before holds
            const bool referable = shared && c.size > KeptBytes;
            quint32 kept = 0;
            if (referable && FindKept(c, kept)) {
                qToUnaligned(kept, body.data() + used);
                tags[i] = kind | KeptText;
                used += KeptBytes;
                continue;
            }
            const size_t size = c.size;
            tags[i] = quint8(kind | (size < KeptText ? size : LongValue));
            body.resize(qsizetype(std::max(size_t(body.size()), used + size + count * Widest)));
            if (size >= KeptText) {
                qToUnaligned(quint32(size), body.data() + used);
                used += sizeof(quint32);
            }
            if (referable) inlineTexts.push_back({quint32(used), quint32(size)});
            if (size) std::memcpy(body.data() + used, c.p, size);
            used += size;
            continue;
        }
        }
        const size_t size = WriteInteger(body.data() + used, whole);
        tags[i] = quint8(kind | size);
        used += size;
    }
    TTagsPlace* const tagsPlace =
        shared ? &tagsPlaces_[PlaceOf(head.data(), size_t(head.size()), tagsPlaces_.size())] : nullptr;
    // Rows of another number of values have shorter or longer tags: their number is compared first.
    const bool sameTags = tagsPlace && tagsPlace->head && qFromUnaligned<quint32>(tagsPlace->head) == count &&
                          std::memcmp(tagsPlace->head, head.data(), size_t(head.size())) == 0;
    if (sameTags && !tagsPlace->shared) {
        sharedTags_.push_back(tagsPlace->head);
        tagsPlace->shared = quint32(sharedTags_.size());
    }
    const size_t headBytes = sameTags ? sizeof(quint32) : size_t(head.size());
    uchar* const row = packed_.Take(headBytes + used);
    if (sameTags) {
        qToUnaligned(quint32(tagsPlace->shared - 1) | SharedTags, row);
    } else {
        std::memcpy(row, head.data(), headBytes);
        if (tagsPlace) *tagsPlace = {row, 0};
    }
    uchar* const values = row + headBytes;
    if (used) std::memcpy(values, body.data(), used);
    for (const auto& [at, size] : inlineTexts) {
        const auto* text = reinterpret_cast<const char*>(values + at);
        textPlaces_[PlaceOf(text, size, textPlaces_.size())] = {text, size, 0};
    }
    return row;
}

const uchar* TDataSet::HeadOf(TPacked row) const {
    const quint32 head = qFromUnaligned<quint32>(row);
    return head & SharedTags ? sharedTags_[head & ~SharedTags] : row;
}

void TDataSet::IndexRow(TPacked row) const {
    const uchar* const head = HeadOf(row);
    // A row of the last row's shared tags starts its values alike: saves 68 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    const bool alike = head == indexedHead_ && head != row && indexedAlike_;
    indexed_ = row;
    indexedHead_ = head;
    if (alike) return;  // the values start where the last row's did
    const size_t count = qFromUnaligned<quint32>(head);
    starts_.resize(qsizetype(count));
    const uchar* tag = head + sizeof(quint32);
    const uchar* at = head == row ? tag + count : row + sizeof(quint32);
    bool longValue = false;
    for (size_t i = 0; i < count; ++i, ++tag) {
        size_t size = *tag & LongValue;
        if (size == KeptText) {
            size = KeptBytes;
        } else if (size == LongValue) {
            size = qFromUnaligned<quint32>(at);
            at += sizeof(quint32);
            longValue = true;
        }
        starts_[qsizetype(i)] = quint32(at - row);
        at += size;
    }
    indexedAlike_ = head != row && !longValue;
}

// Read from the value's tag alone: the row need not be indexed.
TColumnKind TDataSet::KindOf(TPacked row, int field) const {
    if (!row) return TColumnKind::Null;
    const uchar* const head = HeadOf(row);
    if (size_t(field) >= qFromUnaligned<quint32>(head)) return TColumnKind::Null;
    return TColumnKind(head[sizeof(quint32) + size_t(field)] >> KindShift);
}

TDataSet::TCell TDataSet::Unpack(TPacked row, int field) const {
    if (!row) return {};
    if (row != indexed_) IndexRow(row);
    if (size_t(field) >= size_t(starts_.size())) return {};
    const quint8 tag = indexedHead_[sizeof(quint32) + size_t(field)];
    const uchar* const at = row + starts_[field];
    TCell c;
    c.kind = TColumnKind(tag >> KindShift);
    const quint8 length = tag & LongValue;
    if (length == KeptText) {
        const TKeptText& kept = keptTexts_[qFromUnaligned<quint32>(at)];
        c.p = kept.p;
        c.size = kept.size;
        return c;
    }
    const size_t size = length == LongValue ? qFromUnaligned<quint32>(at - sizeof(quint32)) : length;
    switch (c.kind) {
    case TColumnKind::Null: break;
    case TColumnKind::Integer: c.i = ReadInteger(at, size); break;
    case TColumnKind::Real: c.d = size == sizeof(double) ? qFromUnaligned<double>(at) : double(ReadInteger(at, size)); break;
    default:
        c.p = reinterpret_cast<const char*>(at);
        c.size = quint32(size);
    }
    return c;
}

// ---------------------------------------------------------------- fields

TDataCell TField::Cell() const { return dataset_->CurrentCell(index_); }

inline void TDataSet::StoreCell(int field, TCell cell) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        RequireActive();
        RequireEditing();
    }
    if (current_ < 0 || current_ != editRow_) Fail(QStringLiteral("%1: nenhum registro corrente").arg(Name));
    editCells_[size_t(field)] = cell;
    if (state_ == TDataSetState::dsCalcFields) return;
    modified_ = true;
    if (controlsDisabled_ > 0 || observers_.empty()) return;
    changedField_ = field;
    const auto forget = qScopeGuard([this] { changedField_ = -1; });
    Notify(TDataEvent::RowChanged);
}

// Inline, with the StoreCell it makes, in the setters every value goes through: saves 50 M of bench_return n:100000's 6,202 M at 2b40087
inline void TField::Store(const TDataCell& c) { dataset_->StoreCell(index_, c); }

bool TField::IsNull() const { return Cell().kind == TColumnKind::Null; }

namespace {

QString RawText(const TDataCell& c) { return QString::fromUtf8(c.p, c.size); }

bool TextIsTrue(QStringView text) {
    const QChar first = text.isEmpty() ? QChar() : text[0].toUpper();
    return first == u'T' || first == u'Y' || first == u'S' || first == u'1';
}

}  // namespace

QString TField::StringOf(const TDataCell& c) const {
    switch (c.kind) {
    case TColumnKind::Null: return {};
    case TColumnKind::Blob: return QString::fromLatin1(c.p, c.size);
    default: break;
    }
    switch (def_.dataType) {
    case TFieldType::ftInteger: return QString::number(IntegerOf(c));
    case TFieldType::ftFloat: return FloatToStr(FloatOfCell(c));
    case TFieldType::ftDate: return DateToStr(DateTimeOf(c));
    case TFieldType::ftDateTime: return DateTimeToStr(DateTimeOf(c));
    case TFieldType::ftBoolean: return BooleanOf(c) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return c.kind == TColumnKind::Integer ? QString::number(c.i)
               : c.kind == TColumnKind::Real  ? FloatToStr(c.d)
                                              : RawText(c);
    }
}

double FloatOfCell(const TDataCell& c) {
    switch (c.kind) {
    case TColumnKind::Null: return 0;
    case TColumnKind::Integer: return double(c.i);
    case TColumnKind::Real: return c.d;
    default: return StrToFloat(RawText(c));
    }
}

qint64 TField::IntegerOf(const TDataCell& c) const {
    switch (c.kind) {
    case TColumnKind::Null: return 0;
    case TColumnKind::Integer: return c.i;
    case TColumnKind::Real: return std::llround(c.d);
    default: return StrToInt64(RawText(c));
    }
}

TDateTime TField::DateTimeOf(const TDataCell& c) const {
    return c.kind == TColumnKind::Text ? StrToDateTime(RawText(c)) : FloatOfCell(c);
}

bool TField::BooleanOf(const TDataCell& c) const {
    return c.kind == TColumnKind::Text ? TextIsTrue(RawText(c)) : FloatOfCell(c) != 0;
}

QVariant TField::ValueOf(const TDataCell& c) const {
    if (c.kind == TColumnKind::Null) return {};
    switch (def_.dataType) {
    case TFieldType::ftInteger: return IntegerOf(c);
    case TFieldType::ftFloat: return FloatOfCell(c);
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
        const TDateTime v = DateTimeOf(c);
        return QDateTime(ToQDate(v), ToQTime(v));
    }
    case TFieldType::ftBoolean: return BooleanOf(c);
    case TFieldType::ftBlob: return QByteArray(c.p, c.size);
    default: return StringOf(c);
    }
}

QString TField::AsString() const { return StringOf(Cell()); }
double TField::AsFloat() const { return FloatOfCell(Cell()); }
qint64 TField::AsInteger() const { return IntegerOf(Cell()); }
TDateTime TField::AsDateTime() const { return DateTimeOf(Cell()); }
bool TField::AsBoolean() const { return BooleanOf(Cell()); }
QVariant TField::Value() const { return ValueOf(Cell()); }

QByteArray TField::AsBytes() const {
    const TDataCell c = Cell();
    if (c.kind == TColumnKind::Text || c.kind == TColumnKind::Blob) return QByteArray(c.p, c.size);
    return AsString().toUtf8();
}

QVariant TField::OldValue() const {
    TDataCell old;
    return dataset_->OldCell(index_, old) ? ValueOf(old) : QVariant();
}

QString TField::DisplayText() const {
    if (IsNull() || DisplayFormat.isEmpty()) return AsString();
    switch (def_.dataType) {
    case TFieldType::ftInteger:
    case TFieldType::ftFloat: return FormatFloat(DisplayFormat, AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return FormatDateTime(DisplayFormat, AsDateTime());
    default: return AsString();
    }
}

// Inline in SetAsString, which every text goes through: saves 40 M of bench_return n:100000's 6,202 M at 2b40087
inline TDataSet::TCell TDataSet::TextCell(QStringView text) {
    TCell cell;
    if (text.isEmpty()) return cell;
    cell.kind = TColumnKind::Text;
    cell.size = quint32(text.size());
    // ASCII is its own UTF-8, written into the buffer as it is checked, not through toUtf8: saves 683 M of bench_return n:100000's 6,202 M at 2b40087
    char* const p = texts_.Take(size_t(text.size()));
    char* out = p;
    for (const QChar* c = text.begin(); c != text.end() && c->unicode() < 0x80; ++c) *out++ = char(c->unicode());
    cell.p = p;
    if (out - p == text.size()) return cell;
    const QByteArray utf8 = text.toUtf8();
    cell.p = StoreBytes(utf8);
    cell.size = quint32(utf8.size());
    return cell;
}

void TField::SetAsString(QStringView v) {
    if (v.isEmpty() && def_.dataType != TFieldType::ftBlob) return Clear();
    switch (def_.dataType) {
    case TFieldType::ftInteger: return SetAsInteger(StrToInt64(v));
    case TFieldType::ftFloat: return SetAsFloat(StrToFloat(v));
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return SetAsDateTime(StrToDateTime(v.toString()));
    case TFieldType::ftBoolean: return SetAsBoolean(TextIsTrue(v));
    case TFieldType::ftBlob: return SetAsBytes(v.toLatin1());
    default: Store(dataset_->TextCell(def_.size > 0 ? v.left(def_.size) : v));
    }
}

void TField::SetAsTyped(QStringView v) {
    if (def_.dataType != TFieldType::ftFloat && def_.dataType != TFieldType::ftInteger) return SetAsString(v);
    if (v.trimmed().isEmpty()) return Clear();
    double value = 0;
    if (!NumberAsShown(v, value))
        throw EConvertError(QStringLiteral("\"%1\" não é um valor. Digite o valor como 1.500,00.").arg(v.trimmed()));
    SetAsFloat(Amount == TAmount::None ? value : RoundTo(value, AmountDecimals()));
}

QString TField::AmountRefusal() const {
    if (Amount == TAmount::None) return {};
    const double value = RoundTo(AsFloat(), AmountDecimals());
    const int decimals = AmountDecimals(), whole = (def_.precision > 0 ? def_.precision : 15) - decimals;
    if (value < 0) return QStringLiteral("O valor digitado não pode ser negativo, favor corrigir.");
    if (!(value < std::pow(10.0, whole)))
        return QStringLiteral("O valor digitado não cabe em %1 dígitos e %2 decimais, favor corrigir.").arg(whole).arg(decimals);
    if (Amount == TAmount::NotZero && value == 0) return QStringLiteral("O valor digitado não pode ser zero, favor corrigir.");
    return {};
}

void TField::SetAsInteger(qint64 v) {
    if (def_.dataType == TFieldType::ftString) return SetAsString(QString::number(v));
    if (def_.dataType != TFieldType::ftInteger) return SetAsFloat(double(v));
    TDataCell cell;
    cell.kind = TColumnKind::Integer;
    cell.i = v;
    Store(cell);
}

void TField::SetAsFloat(double v) {
    switch (def_.dataType) {
    case TFieldType::ftString: {
        // A whole number, as an id mostly is, goes in from the stack: saves 56 M of bench_return n:100000's 6,202 M at 2b40087
        TWholeDigits digits;
        const QStringView whole = WholeToStr(v, digits);
        return whole.isEmpty() ? SetAsString(FloatToStr(v)) : SetAsString(whole);
    }
    case TFieldType::ftInteger: return SetAsInteger(std::llround(v));
    case TFieldType::ftBoolean: return SetAsBoolean(v != 0);
    case TFieldType::ftDate: v = DateOf(v); break;
    default: break;
    }
    TDataCell cell;
    cell.kind = TColumnKind::Real;
    cell.d = v;
    Store(cell);
}

void TField::SetAsDateTime(TDateTime v) {
    if (def_.dataType == TFieldType::ftString) return SetAsString(DateTimeToStr(v));
    SetAsFloat(v);
}

void TField::SetAsBoolean(bool v) {
    if (def_.dataType == TFieldType::ftString) return SetAsString(v ? QStringLiteral("True") : QStringLiteral("False"));
    TDataCell cell;
    cell.kind = TColumnKind::Integer;
    cell.i = v ? 1 : 0;
    Store(cell);
}

void TField::SetAsBytes(const QByteArray& v) {
    TDataCell cell;
    cell.kind = TColumnKind::Blob;
    cell.p = dataset_->StoreBytes(v);
    cell.size = quint32(v.size());
    Store(cell);
}

void TField::SetValue(const QVariant& v) {
    if (v.isNull()) return Clear();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return SetAsInteger(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return SetAsFloat(v.toDouble());
    case QMetaType::Bool: return SetAsBoolean(v.toBool());
    case QMetaType::QDate: return SetAsDateTime(FromQDate(v.toDate()));
    case QMetaType::QDateTime: return SetAsDateTime(FromQDateTime(v.toDateTime()));
    case QMetaType::QByteArray: return SetAsBytes(v.toByteArray());
    default: return SetAsString(v.toString());
    }
}

void TField::Clear() { Store(TDataCell()); }

// ---------------------------------------------------------------- dataset

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() {
    for (const TObserver& o : observers_)
        if (o.link) o.link->dataSet_ = nullptr;
}

void TDataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    try {
        OpenCursor();
    } catch (...) {
        ForgetFields();
        Close();
        throw;
    }
    TypeFieldsFromRows();
    state_ = TDataSetState::dsBrowse;
    visibleCount_ = int(rows_.size());
    RowsChanged();
    CalculateAll();
    SetCurrent(NextVisible(-1, 1), false);
    bof_ = true;
    Notify(TDataEvent::Reset);
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

// A field of no declared type takes the type of its first value, read
// row by row; a field of none is text.
void TDataSet::TypeFieldsFromRows() {
    for (TField& f : fields_) {
        if (f.def_.dataType != TFieldType::ftUnknown) continue;
        f.typeFromRows_ = true;
        TColumnKind kind = TColumnKind::Null;
        for (auto row = rows_.begin(); row != rows_.end() && kind == TColumnKind::Null; ++row)
            kind = KindOf(row->values, f.index_);
        f.def_.dataType = IsNumber(kind) ? TFieldType::ftFloat
                          : kind == TColumnKind::Blob ? TFieldType::ftBlob
                                                      : TFieldType::ftString;
    }
}

void TDataSet::Close() {
    state_ = TDataSetState::dsInactive;
    rows_.clear();
    packed_ = {};
    indexed_ = indexedHead_ = nullptr;
    ForgetSharing();
    EndEditing();
    current_ = -1;
    visibleCount_ = 0;
    eof_ = bof_ = true;
    RowsChanged();
    CloseCursor();
    Notify(TDataEvent::Reset);
}

namespace {

quint64 NewFieldsId() {
    static quint64 last = 0;
    return ++last;
}

}  // namespace

void TDataSet::CloseLeaving(TRemains& remains) {
    remains.packed = std::move(packed_);  // before Close lets go of it
    remains.packed.Clear();
    Close();
    remains.rows = std::move(rows_);
    remains.fields = std::move(fields_);
    remains.fieldIndex = std::move(fieldIndex_);
    remains.layout = std::move(layout_);
    remains.shapeDefs = std::move(shapeDefs_);
    ForgetFields();
}

void TDataSet::TRemains::HandTo(TDataSet& dataset) {
    if (dataset.fieldsId_ != 0 || !layout) return;
    dataset.fields_ = std::move(fields);
    for (TField& f : dataset.fields_) f.dataset_ = &dataset;
    dataset.fieldIndex_ = std::move(fieldIndex);
    dataset.layout_ = std::move(layout);
    dataset.shapeDefs_ = std::move(shapeDefs);
    dataset.fieldsId_ = NewFieldsId();
    dataset.rows_ = std::move(rows);  // closed: neither holds a row
    dataset.packed_ = std::move(packed);
}

void TDataSet::ForgetFields() {
    fields_.clear();
    fieldIndex_.reset();
    layout_.reset();
    shapeDefs_.clear();
    fieldsId_ = 0;
}

bool TDataSet::SameShape(const TColumnLayout& layout) const {
    if (!layout_ || (layout_.get() != &layout && layout_->shape != layout.shape)) return false;
    if (FieldDefs.size() != shapeDefs_.size()) return false;
    for (size_t i = 0; i < FieldDefs.size(); ++i) {
        const TFieldDef &a = FieldDefs[i], &b = shapeDefs_[i];
        if (a.name != b.name || a.dataType != b.dataType || a.size != b.size || a.calculated != b.calculated ||
            a.displayFormat != b.displayFormat || a.amount != b.amount)
            return false;
    }
    return true;
}

namespace {

std::shared_ptr<const TColumnLayout> ReadLayout(const TDbStatement& statement) {
    auto layout = std::make_shared<TColumnLayout>();
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const QByteArrayView declared = statement.DeclaredType(i);
        layout->shape.append(statement.ColumnName(i)).append('\0').append(declared).append('\0');
        const QString column = QString::fromUtf8(statement.ColumnName(i));
        QString name = column;
        for (int n = 1; layout->index.Find(name) >= 0; ++n) name = column + u'_' + QString::number(n);
        layout->index.Insert(name, i);
        layout->defs.push_back(ReadDeclaredType(name, QString::fromUtf8(declared)));
    }
    return layout;
}

}  // namespace

// The fields as they were made: what the last rows taught them is forgotten.
void TDataSet::ReuseFields() {
    for (TField& f : fields_) {
        if (f.typeFromRows_) f.def_.dataType = TFieldType::ftUnknown;
        f.typeFromRows_ = false;
        f.DisplayLabel.clear();
        f.DisplayFormat = f.def_.displayFormat;
        f.Visible = true;
    }
}

// A statement of the same columns as the last keeps the fields, so what
// holds them, as an engine holds the columns it reads, holds them still.
void TDataSet::DefineFields(TDbStatement& statement) {
    // The layout kept with the statement is not read again: saves 5,546 M of bench_lookup n:10000's 2,613 M at 3ea9774
    std::shared_ptr<const TColumnLayout> layout = statement.KeptLayout();
    if (!layout) {
        layout = ReadLayout(statement);
        statement.KeepLayout(layout);
    }
    const bool same = SameShape(*layout);
    layout_ = std::move(layout);
    if (same) return ReuseFields();
    fields_.clear();
    fields_.reserve(layout_->defs.size() + FieldDefs.size());
    for (const TFieldDef& column : layout_->defs) {
        const auto declared = std::find_if(FieldDefs.begin(), FieldDefs.end(), [&](const TFieldDef& d) {
            return !d.calculated && SameName(d.name, column.name);
        });
        if (declared == FieldDefs.end()) {
            AddField(column);
            continue;
        }
        TFieldDef def = *declared;
        def.name = column.name;
        if (def.scale < 0) {
            def.precision = column.precision;
            def.scale = column.scale;
        }
        AddField(std::move(def));
    }
    std::shared_ptr<const TFieldIndex> index(layout_, &layout_->index);
    if (std::any_of(FieldDefs.begin(), FieldDefs.end(), [](const TFieldDef& d) { return d.calculated; })) {
        auto own = std::make_shared<TFieldIndex>(layout_->index);
        for (const auto& def : FieldDefs) {
            if (!def.calculated) continue;
            own->Insert(def.name, FieldCount());
            AddField(def);
        }
        index = std::move(own);
    }
    fieldIndex_ = std::move(index);
    for (const auto& def : FieldDefs)
        if (!def.calculated && fieldIndex_->Find(def.name) < 0)
            Fail(QStringLiteral("%1: campo '%2' não encontrado").arg(Name, def.name));
    shapeDefs_ = FieldDefs;
    fieldsId_ = NewFieldsId();
}

void TDataSet::AddField(TFieldDef def) {
    const int index = int(fields_.size());
    fields_.emplace_back(*this, index, std::move(def));
}

void TDataSet::AppendFetchedRow(const TDbStatement& statement) {
    const int columns = statement.ColumnCount();
    auto& fetched = packing_.fetched;
    fetched.resize(columns);
    statement.ReadRow(fetched.data(), columns);
    for (TCell& cell : fetched)
        if (cell.kind == TColumnKind::Text && cell.size == 0) cell = TCell();  // the empty text is null, as in Oracle
    // The first row is packed alone: a lookup's one row sets up nothing to share.
    rows_.push_back(TRow{Pack(fetched.data(), size_t(columns), !rows_.empty()), nullptr, nextId_++});
}

TField& TFieldRef::Find(TDataSet& dataset) const {
    field_ = &dataset.FieldByName(name_);
    fields_ = dataset.FieldsId();
    return *field_;
}

TField& TDataSet::FieldByName(QAnyStringView name) {
    if (TField* f = FindField(name)) return *f;
    Fail(QStringLiteral("%1: campo '%2' não encontrado").arg(Name, name.toString()));
}

// ---------------------------------------------------------------- navigation

int TDataSet::NextVisible(int from, int step) const {
    for (int i = from + step; i >= 0 && i < int(rows_.size()); i += step)
        if (rows_[i].status != TUpdateStatus::usDeleted) return i;
    return -1;
}

void TDataSet::SetCurrent(int row, bool scrolled) {
    current_ = row;
    eof_ = bof_ = row < 0;
    if (!scrolled) return;
    Notify(TDataEvent::Scroll);
    if (AfterScroll) AfterScroll(*this);
}

const std::vector<int>& TDataSet::VisibleRows() const {
    if (!visibleDirty_) return visible_;
    visible_.clear();
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].status != TUpdateStatus::usDeleted) visible_.push_back(i);
    visibleDirty_ = false;
    return visible_;
}

void TDataSet::SetRecNo(int recNo) {
    RequireBrowse("RecNo");
    const auto& visible = VisibleRows();
    if (recNo < 1 || recNo > int(visible.size()) || visible[size_t(recNo - 1)] == current_) return;
    SetCurrent(visible[size_t(recNo - 1)], true);
}

int TDataSet::AddObserver(std::function<void(TDataEvent)> observer, TDataLink* link) {
    observers_.push_back({nextObserver_, std::move(observer), link});
    return nextObserver_++;
}

void TDataSet::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const TObserver& o) { return o.id == id; });
}

void TDataLink::Bind(TDataSet* dataSet, std::function<void(TDataEvent)> heard) {
    if (dataSet_) dataSet_->RemoveObserver(id_);
    dataSet_ = dataSet;
    if (dataSet_) id_ = dataSet_->AddObserver(std::move(heard), this);
}

TDataSet* TDataLink::ActiveDataSet() const { return dataSet_ && dataSet_->Active() ? dataSet_ : nullptr; }

void TDataSet::EnableControls() {
    if (--controlsDisabled_ == 0) Notify(TDataEvent::Reset);
}

void TDataSet::Notify(TDataEvent event) {
    if (controlsDisabled_ > 0 || observers_.empty()) return;
    // An observer may remove itself while it is told.
    const auto observers = observers_;
    for (const TObserver& o : observers) o.heard(event);
}

void TDataSet::First() {
    RequireBrowse("First");
    SetCurrent(NextVisible(-1, 1), true);
    bof_ = true;
}

void TDataSet::Last() {
    RequireBrowse("Last");
    SetCurrent(NextVisible(int(rows_.size()), -1), true);
    eof_ = true;
}

void TDataSet::Next() {
    RequireBrowse("Next");
    const int next = current_ < 0 ? -1 : NextVisible(current_, 1);
    if (next < 0) {
        eof_ = true;
        return;
    }
    SetCurrent(next, true);
}

void TDataSet::Prior() {
    RequireBrowse("Prior");
    const int prior = current_ < 0 ? -1 : NextVisible(current_, -1);
    if (prior < 0) {
        bof_ = true;
        return;
    }
    SetCurrent(prior, true);
}

int TDataSet::RecNo() const {
    if (current_ < 0) return 0;
    const auto& visible = VisibleRows();
    const auto it = std::lower_bound(visible.begin(), visible.end(), current_);
    return it != visible.end() && *it == current_ ? int(it - visible.begin()) + 1 : 0;
}

TBookmark TDataSet::GetBookmark() const {
    RequireActive();
    return current_ < 0 ? 0 : rows_[current_].id;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
    return std::any_of(rows_.begin(), rows_.end(), [&](const TRow& r) {
        return r.id == bookmark && r.status != TUpdateStatus::usDeleted;
    });
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    RequireBrowse("GotoBookmark");
    // The rows fetched are numbered in their order: one no insertion or
    // deletion has moved is found where its number says, with no search.
    // A lote walked by bookmark is linear, not quadratic: saves 1,750 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (!rows_.empty() && bookmark >= rows_.front().id) {
        const size_t at = bookmark - rows_.front().id;
        if (at < rows_.size() && rows_[at].id == bookmark && rows_[at].status != TUpdateStatus::usDeleted)
            return SetCurrent(int(at), true);
    }
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[i].id == bookmark && rows_[i].status != TUpdateStatus::usDeleted) return SetCurrent(i, true);
    }
    Fail(QStringLiteral("%1: registro não encontrado").arg(Name));
}

bool TDataSet::Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options) {
    RequireBrowse("Locate");
    std::vector<TField*> keys;
    for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts)) keys.push_back(&FieldByName(name.trimmed()));
    if (keys.size() != size_t(values.size())) Fail(QStringLiteral("Locate: um valor para cada campo"));
    const int saved = current_;
    const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = NextVisible(-1, 1); row >= 0; row = NextVisible(row, 1)) {
        current_ = row;
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            const QVariant& want = values[k];
            const TField& f = *keys[k];
            if (want.isNull()) match = f.IsNull();
            else if (f.IsNull()) match = false;
            else if (f.DataType() == TFieldType::ftString || want.typeId() == QMetaType::QString) {
                const QString text = f.AsString();
                const QString wanted = want.toString();
                match = options.partialKey ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
            } else {
                TParam wanted;
                wanted.SetValue(want);
                match = f.AsFloat() == wanted.AsFloat();
            }
        }
        if (match) {
            SetCurrent(row, true);
            return true;
        }
    }
    current_ = saved;
    return false;
}

// ---------------------------------------------------------------- editing

void TDataSet::RequireActive() const {
    if (!Active()) Fail(QStringLiteral("%1: operação não permitida num conjunto de dados fechado").arg(Name));
}

void TDataSet::RequireEditing() const {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsCalcFields)
        Fail(QStringLiteral("%1: conjunto de dados não está em modo de edição ou inserção").arg(Name));
}

void TDataSet::RequireModifiable() const {
    if (!CachedUpdates) Fail(QStringLiteral("%1: não é possível modificar um conjunto de dados somente leitura").arg(Name));
}

void TDataSet::RequireBrowse(const char*) {
    RequireActive();
    CheckBrowseMode();
}

void TDataSet::CheckBrowseMode() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    if (modified_) Post();
    else Cancel();
}

TDataSet::TCell TDataSet::CurrentCell(int field) const {
    if (current_ < 0) return {};
    if (current_ == editRow_) return editCells_[size_t(field)];
    return Unpack(rows_[current_].values, field);
}

// A row being edited keeps its values packed as they were until it is posted.
bool TDataSet::OldCell(int field, TCell& cell) const {
    if (current_ < 0) return false;
    const TRow& row = rows_[current_];
    if (!row.original && (row.status == TUpdateStatus::usInserted || !row.values)) return false;
    cell = Unpack(row.original ? row.original : row.values, field);
    return true;
}

void TDataSet::BeginEditing(int row) {
    EndEditing();
    editRow_ = row;
    editCells_.resize(fields_.size());
    if (!rows_[row].values) return;  // a new row: its cells are null as they are made
    for (size_t i = 0; i < editCells_.size(); ++i) editCells_[i] = Unpack(rows_[row].values, int(i));
}

void TDataSet::EndEditing() {
    editRow_ = -1;
    editCells_.clear();
    texts_.Clear();
}

const char* TDataSet::StoreBytes(QByteArrayView bytes) {
    char* p = texts_.Take(size_t(bytes.size()));
    if (!bytes.isEmpty()) std::memcpy(p, bytes.data(), size_t(bytes.size()));
    return p;
}

void TDataSet::Edit() {
    RequireActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    RequireModifiable();
    if (IsEmpty()) return Append();
    BeginEditing(current_);
    state_ = TDataSetState::dsEdit;
    modified_ = false;
}

void TDataSet::InsertRow(int position) {
    rows_.insert(rows_.begin() + position, TRow{nullptr, nullptr, nextId_++, TUpdateStatus::usInserted});
    BeginEditing(position);
    ++visibleCount_;
    RowsChanged();
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    SetCurrent(position, false);
    Notify(TDataEvent::Reset);
    if (AfterInsert) AfterInsert(*this);
}

void TDataSet::Insert() {
    RequireActive();
    CheckBrowseMode();
    RequireModifiable();
    InsertRow(current_ < 0 ? int(rows_.size()) : current_);
}

void TDataSet::Append() {
    RequireActive();
    CheckBrowseMode();
    RequireModifiable();
    InsertRow(int(rows_.size()));
    eof_ = true;
}

void TDataSet::Post() {
    RequireActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    if (BeforePost) BeforePost(*this);
    TRow& row = rows_[editRow_];
    if (state_ == TDataSetState::dsEdit && row.status == TUpdateStatus::usUnmodified) {
        row.original = row.values;
        row.status = TUpdateStatus::usModified;
    }
    row.values = Pack(editCells_.data(), editCells_.size());
    state_ = TDataSetState::dsBrowse;
    EndEditing();
    modified_ = false;
    CalculateRow();
    Notify(TDataEvent::RowChanged);
    if (AfterPost) AfterPost(*this);
}

void TDataSet::Cancel() {
    if (state_ == TDataSetState::dsEdit) {
        EndEditing();
    } else if (state_ == TDataSetState::dsInsert) {
        const int row = editRow_;
        EndEditing();
        RemoveRow(row);
        --visibleCount_;
        current_ = NeighbourOf(row, true);
    } else {
        return;
    }
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    SetCurrent(current_, false);
    Notify(TDataEvent::Reset);
}

void TDataSet::RemoveRow(int row) {
    rows_.erase(rows_.begin() + row);
    RowsChanged();
}

// The row that becomes current when the one at `row` goes: the next, or
// else the previous.
int TDataSet::NeighbourOf(int row, bool removed) const {
    const int next = NextVisible(removed ? row - 1 : row, 1);
    return next >= 0 ? next : NextVisible(row, -1);
}

void TDataSet::Delete() {
    RequireActive();
    if (state_ == TDataSetState::dsInsert) return Cancel();
    if (state_ == TDataSetState::dsEdit) Cancel();
    if (IsEmpty()) Fail(QStringLiteral("%1: não é possível excluir de um conjunto de dados vazio").arg(Name));
    RequireModifiable();
    if (BeforeDelete) BeforeDelete(*this);
    const int row = current_;
    const bool removed = rows_[row].status == TUpdateStatus::usInserted;
    if (removed) RemoveRow(row);
    else rows_[row].status = TUpdateStatus::usDeleted;
    --visibleCount_;
    RowsChanged();
    SetCurrent(NeighbourOf(row, removed), false);
    Notify(TDataEvent::Reset);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

// ---------------------------------------------------------------- cached updates

bool TDataSet::UpdatesPending() const {
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[i].status == TUpdateStatus::usUnmodified) continue;
        if (i == current_ && state_ == TDataSetState::dsInsert) continue;  // not in the cache before it is posted
        return true;
    }
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
    return current_ < 0 ? TUpdateStatus::usUnmodified : rows_[current_].status;
}

void TDataSet::ApplyUpdates() {
    RequireActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
    const int saved = current_;
    try {
        for (int i = 0; i < int(rows_.size()); ++i) {
            const TUpdateStatus status = rows_[i].status;
            if (status == TUpdateStatus::usUnmodified) continue;
            current_ = i;
            ApplyRecord(status == TUpdateStatus::usModified   ? TUpdateKind::ukModify
                        : status == TUpdateStatus::usInserted ? TUpdateKind::ukInsert
                                                              : TUpdateKind::ukDelete);
        }
    } catch (...) {
        current_ = saved;
        throw;
    }
    current_ = saved;
}

void TDataSet::CommitUpdates() {
    RequireActive();
    const TBookmark at = GetBookmark();
    std::erase_if(rows_, [](const TRow& r) { return r.status == TUpdateStatus::usDeleted; });
    for (auto& r : rows_) {
        r.status = TUpdateStatus::usUnmodified;
        r.original = nullptr;
    }
    current_ = -1;
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].id == at) current_ = i;
    if (current_ < 0) current_ = NextVisible(-1, 1);
    RowsChanged();
    SetCurrent(current_, false);
    Notify(TDataEvent::Reset);
}

void TDataSet::RestoreOriginal(TRow& row) {
    if (row.original) row.values = row.original;
    row.original = nullptr;
    row.status = TUpdateStatus::usUnmodified;
}

void TDataSet::RecountVisible() {
    visibleCount_ = int(std::count_if(rows_.begin(), rows_.end(),
                                      [](const TRow& r) { return r.status != TUpdateStatus::usDeleted; }));
}

void TDataSet::CancelUpdates() {
    RequireActive();
    Cancel();
    const TBookmark at = current_ < 0 ? 0 : rows_[current_].id;
    std::erase_if(rows_, [](const TRow& r) { return r.status == TUpdateStatus::usInserted; });
    for (auto& r : rows_) RestoreOriginal(r);
    RecountVisible();
    RowsChanged();
    int row = -1;
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].id == at) row = i;
    SetCurrent(row >= 0 ? row : NextVisible(-1, 1), false);
    Notify(TDataEvent::Reset);
}

void TDataSet::RefreshRecord(TDataSet& Source) {
    RequireActive();
    Source.RequireActive();
    if (state_ != TDataSetState::dsBrowse || current_ < 0 || rows_[current_].status != TUpdateStatus::usUnmodified)
        Fail(QStringLiteral("%1: só um registro sem alterações pendentes pode ser lido de novo").arg(Name));
    if (Source.current_ < 0) return;
    BeginEditing(current_);
    const int comuns = std::min(FieldCount(), Source.FieldCount());
    for (int i = 0; i < comuns; ++i)
        if (!fields_[size_t(i)].Calculated()) editCells_[size_t(i)] = Source.CurrentCell(i);
    rows_[current_].values = Pack(editCells_.data(), editCells_.size());
    EndEditing();
    CalculateRow();
    Notify(TDataEvent::RowChanged);
}

// ---------------------------------------------------------------- calculated fields

void TDataSet::CalculateRow() {
    if (!OnCalcFields || current_ < 0) return;
    const TDataSetState saved = state_;
    const auto restore = qScopeGuard([&] {
        state_ = saved;
        EndEditing();
    });
    BeginEditing(current_);
    for (const TField& f : fields_)
        if (f.Calculated()) editCells_[size_t(f.Index())] = TCell();
    state_ = TDataSetState::dsCalcFields;
    OnCalcFields(*this);
    rows_[current_].values = Pack(editCells_.data(), editCells_.size());
}

void TDataSet::CalculateAll() {
    if (!OnCalcFields || std::none_of(fields_.begin(), fields_.end(), [](const TField& f) { return f.Calculated(); }))
        return;
    for (current_ = 0; current_ < int(rows_.size()); ++current_) CalculateRow();
    current_ = -1;
}
