#include "platform/db/sqlite/OracleFunctions.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <forward_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace {

// Failures carry Oracle's own message, so that the system reports what the
// host's database would have said.
class OracleError : public std::runtime_error {
public:
    explicit OracleError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

[[noreturn]] void Fail(const QString& message) { throw OracleError(message); }
[[noreturn]] void InvalidNumber() { Fail(QStringLiteral("ORA-01722: invalid number")); }
[[noreturn]] void Unsupported(const char* function, const QString& format) {
    Fail(QStringLiteral("%1: unsupported format '%2'").arg(QLatin1String(function), format));
}

// Past this many decimals rounding leaves every double as it is.
constexpr int MaxDecimals = 340;
// The session's NLS_DATE_FORMAT, as the host sets it.
constexpr const char* SessionDateFormat = "DD/MM/YYYY";

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// SQLite keeps whole numbers as 64-bit integers, which hold the 18- and
// 19-digit figures of the bank files exactly; they stay integers here.
struct Number {
    bool whole = false;
    qint64 integer = 0;
    double real = 0;

    double Real() const { return whole ? double(integer) : real; }
    bool operator==(const Number& other) const {
        return whole && other.whole ? integer == other.integer : Real() == other.Real();
    }
};

Number FromInteger(qint64 value) { return {true, value, 0}; }

Number FromReal(double value) {
    if (!std::isfinite(value)) Fail(QStringLiteral("ORA-01426: numeric overflow"));
    return {false, 0, value};
}

// |value| in decimal digits, rounded as FormatFloat rounds: 15 significant
// digits, then half away from zero to `decimals` places; '#' places drop
// their trailing zeros, '0' places keep them.
struct Digits {
    bool negative = false;  // never for a value that rounds to zero
    QString integer;        // empty when the integer part is zero
    QString fraction;
};

Digits ToDigits(double value, int decimals, char16_t place) {
    QString mask = QStringLiteral("0");
    if (decimals > 0) mask += u'.' + QString(decimals, QChar(place));
    QString text = FormatFloat(mask, value);
    Digits digits;
    digits.negative = text.startsWith(u'-');
    if (digits.negative) text.remove(0, 1);
    const qsizetype comma = text.indexOf(u',');
    digits.integer = comma < 0 ? text : text.left(comma);
    if (digits.integer == u"0") digits.integer.clear();
    if (comma >= 0) digits.fraction = text.mid(comma + 1);
    return digits;
}

Digits ToDigits(const Number& number, int decimals) {
    if (!number.whole) return ToDigits(number.real, decimals, u'0');
    Digits digits;
    digits.negative = number.integer < 0;
    digits.integer = QString::number(number.integer);
    if (digits.negative) digits.integer.remove(0, 1);
    if (digits.integer == u"0") digits.integer.clear();
    digits.fraction = QString(decimals, u'0');
    return digits;
}

double ToDouble(const Digits& digits) {
    // no negative zero
    if (digits.integer.isEmpty() && digits.fraction.count(u'0') == digits.fraction.size()) return 0;
    const QString text = (digits.negative ? QStringLiteral("-") : QString()) + digits.integer + u'.' + digits.fraction;
    return text.toDouble();
}

// As Oracle writes a number without a mask: "1234.5", ".5", "-.5".
QString PlainText(const Number& number) {
    if (number.whole) return QString::number(number.integer);
    const Digits digits = ToDigits(number.real, MaxDecimals, u'#');
    if (digits.integer.isEmpty() && digits.fraction.isEmpty()) return QStringLiteral("0");
    QString text = (digits.negative ? QStringLiteral("-") : QString()) + digits.integer;
    if (!digits.fraction.isEmpty()) text += u'.' + digits.fraction;
    // Oracle turns to scientific notation past 64 characters.
    if (text.size() > 64) Fail(QStringLiteral("TO_CHAR: unsupported number %1").arg(number.real, 0, 'g', 15));
    return text;
}

// TO_NUMBER's reading: blanks around, a sign, digits with one '.' (the
// session's decimal character) and an exponent.
Number ParseNumber(const QString& raw) {
    const QString text = raw.trimmed();
    qsizetype i = 0;
    auto sign = [&] {
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    };
    auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - start;
    };
    sign();
    qsizetype mantissa = digits();
    const bool point = i < text.size() && text[i] == u'.';
    if (point) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) InvalidNumber();
    const bool exponent = i < text.size() && (text[i] == u'e' || text[i] == u'E');
    if (exponent) {
        ++i;
        sign();
        if (digits() == 0) InvalidNumber();
    }
    if (i != text.size()) InvalidNumber();
    if (!point && !exponent) {
        bool fits = false;
        const qint64 value = text.toLongLong(&fits);
        if (fits) return FromInteger(value);
    }
    return FromReal(text.toDouble());
}

// Number masks: '9' a digit, blank when it is a leading zero; '0' a digit
// always written, with zeros from it to the point; FM in front drops the
// padding and the trailing zeros of '9' decimals. Without FM the text is as
// wide as the mask plus the sign's place, blank for a positive number.
struct NumberMask {
    bool fill = false;
    QString integer;  // the places before the point
    bool point = false;
    QString fraction;

    qsizetype Width() const { return 1 + integer.size() + (point ? 1 : 0) + fraction.size(); }
};

std::optional<NumberMask> ParseNumberMask(const QString& text) {
    NumberMask mask;
    QStringView rest(text);
    if (rest.startsWith(u"FM", Qt::CaseInsensitive)) {
        mask.fill = true;
        rest = rest.mid(2);
    }
    for (const QChar c : rest) {
        if (c == u'.' && !mask.point) mask.point = true;
        else if (c == u'9' || c == u'0') (mask.point ? mask.fraction : mask.integer) += c;
        else return std::nullopt;
    }
    if (mask.integer.isEmpty() && mask.fraction.isEmpty()) return std::nullopt;
    return mask;
}

QString FormatNumber(const NumberMask& mask, const Number& number) {
    const Digits digits = ToDigits(number, int(mask.fraction.size()));
    if (digits.integer.size() > mask.integer.size()) return QString(mask.Width(), u'#');
    const qsizetype leading = mask.integer.size() - digits.integer.size();
    const qsizetype firstZero = mask.integer.indexOf(u'0');
    QString integer;
    if (firstZero >= 0 && firstZero < leading) integer = QString(leading - firstZero, u'0');
    integer += digits.integer;
    // Oracle writes a zero integer part only where no decimals follow it.
    if (integer.isEmpty() && mask.fraction.isEmpty()) integer = QStringLiteral("0");
    QString fraction = digits.fraction;
    if (mask.fill) {
        const qsizetype kept = mask.fraction.lastIndexOf(u'0') + 1;
        while (fraction.size() > kept && fraction.endsWith(u'0')) fraction.chop(1);
    }
    QString text = (digits.negative ? QStringLiteral("-") : QString()) + integer;
    if (mask.point) text += u'.' + fraction;
    return mask.fill ? text : text.rightJustified(mask.Width(), u' ');
}

// Checks the text against the mask's places before reading it.
Number ParseNumber(const QString& text, const NumberMask& mask) {
    QString body = text.trimmed();
    if (body.startsWith(u'-') || body.startsWith(u'+')) body.remove(0, 1);
    const qsizetype point = body.indexOf(u'.');
    const qsizetype integerDigits = point < 0 ? body.size() : point;
    const qsizetype fractionDigits = point < 0 ? 0 : body.size() - point - 1;
    if ((point >= 0 && !mask.point) || integerDigits > mask.integer.size() || fractionDigits > mask.fraction.size() ||
        body.contains(u'e', Qt::CaseInsensitive))
        InvalidNumber();
    return ParseNumber(text);
}

// Truncation toward zero at `places` decimals (tens, hundreds... when
// negative), on the 15 significant digits the platform keeps.
double Truncated(double value, int places) {
    Digits digits = ToDigits(value, MaxDecimals, u'#');
    if (places >= 0) {
        digits.fraction.truncate(places);
    } else {
        const qsizetype kept = digits.integer.size() + places;
        digits.integer = kept > 0 ? digits.integer.left(kept) + QString(-places, u'0') : QString();
        digits.fraction.clear();
    }
    return ToDouble(digits);
}

enum DateField { Year, Month, Day, WeekDay, Hour, Minute, Second, FieldCount };

// The date elements in use, with Oracle's ranges and the error TO_DATE
// raises outside them. Longer codes come before their prefixes.
struct DateToken {
    const char* code;
    DateField field;
    int width, min, max;
    const char* rangeError;  // none: TO_DATE does not read the element
};

constexpr DateToken DateTokens[] = {
    {"YYYY", Year, 4, 1, 9999, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    {"MM", Month, 2, 1, 12, "ORA-01843: not a valid month"},
    {"DD", Day, 2, 1, 31, "ORA-01847: day of month must be between 1 and last day of month"},
    {"D", WeekDay, 1, 1, 7, nullptr},
    {"HH24", Hour, 2, 0, 23, "ORA-01850: hour must be between 0 and 23"},
    {"MI", Minute, 2, 0, 59, "ORA-01851: minutes must be between 0 and 59"},
    {"SS", Second, 2, 0, 59, "ORA-01852: seconds must be between 0 and 59"},
};

using FieldValues = std::array<int, FieldCount>;

// An element of a date mask: a token, a separator or "quoted" text.
struct DateElement {
    const DateToken* token = nullptr;
    QString literal;
    bool quoted = false;
};

bool IsDateSeparator(QChar c) { return QStringView(u"-/,.;: ").contains(c); }

const DateToken* FindDateToken(QStringView rest) {
    for (const DateToken& token : DateTokens)
        if (rest.startsWith(QLatin1String(token.code), Qt::CaseInsensitive)) return &token;
    return nullptr;
}

std::vector<DateElement> ParseDateMask(const QString& mask, const char* function) {
    std::vector<DateElement> elements;
    for (qsizetype i = 0; i < mask.size();) {
        if (mask[i] == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            if (end < 0) Unsupported(function, mask);
            elements.push_back({nullptr, mask.mid(i + 1, end - i - 1), true});
            i = end + 1;
        } else if (IsDateSeparator(mask[i])) {
            elements.push_back({nullptr, QString(mask[i]), false});
            ++i;
        } else if (const DateToken* token = FindDateToken(QStringView(mask).mid(i))) {
            elements.push_back({token, {}, false});
            i += qstrlen(token->code);
        } else {
            Unsupported(function, mask);
        }
    }
    return elements;
}

void RequireDateRange(TDateTime value) {
    static const TDateTime first = FromQDate(QDate(1, 1, 1));
    static const TDateTime end = FromQDate(QDate(9999, 12, 31)) + 1;
    if (!(value >= first && value < end)) Fail(QLatin1String(DateTokens[0].rangeError));
}

// Digits of a value within the ranges of DateTokens, zeros in front.
void AppendPadded(std::string& text, int value, int width) {
    const std::string digits = std::to_string(value);
    text.append(size_t(std::max<qsizetype>(0, width - qsizetype(digits.size()))), '0');
    text += digits;
}

std::string FormatDate(const std::vector<DateElement>& elements, TDateTime value) {
    RequireDateRange(value);
    const TDateParts date = DecodeDate(value);
    const TTimeParts time = DecodeTime(value);
    FieldValues values = {};
    values[Year] = date.year;
    values[Month] = date.month;
    values[Day] = date.day;
    values[WeekDay] = ToQDate(value).dayOfWeek() % 7 + 1;  // Sunday is 1, as in Brazil
    values[Hour] = time.hour;
    values[Minute] = time.minute;
    values[Second] = time.second;
    std::string text;
    for (const DateElement& element : elements) {
        if (!element.token) text += element.literal.toStdString();
        else AppendPadded(text, values[element.token->field], element.token->width);
    }
    return text;
}

void RequireReadable(const std::vector<DateElement>& elements, const QString& mask) {
    std::array<bool, FieldCount> seen = {};
    for (const DateElement& element : elements) {
        if (!element.token) continue;
        if (!element.token->rangeError) Unsupported("TO_DATE", mask);
        if (std::exchange(seen[element.token->field], true))
            Fail(QStringLiteral("ORA-01810: format code appears twice"));
    }
}

// A mask separator stands for any separator of the text, as Oracle reads it;
// quoted text must be there as it is.
void MatchLiteral(const QString& text, qsizetype& i, const DateElement& element) {
    if (element.quoted ? !QStringView(text).mid(i).startsWith(element.literal, Qt::CaseInsensitive)
                       : text[i].isLetterOrNumber())
        Fail(QStringLiteral("ORA-01861: literal does not match format string"));
    i += element.quoted ? element.literal.size() : 1;
}

// Fields the mask or the text leaves out take Oracle's defaults: the current
// year and month, day 1, midnight.
TDateTime ParseDate(const QString& raw, const QString& mask) {
    const std::vector<DateElement> elements = ParseDateMask(mask, "TO_DATE");
    RequireReadable(elements, mask);
    const TDateParts today = DecodeDate(Date());
    FieldValues values = {today.year, today.month, 1, 0, 0, 0, 0};
    const QString text = raw.trimmed();
    qsizetype i = 0;
    for (const DateElement& element : elements) {
        if (i == text.size()) break;
        if (!element.token) {
            MatchLiteral(text, i, element);
            continue;
        }
        const DateToken& token = *element.token;
        const qsizetype start = i;
        while (i < text.size() && i - start < token.width && IsDigit(text[i])) ++i;
        if (i == start)
            Fail(QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
        const int value = text.mid(start, i - start).toInt();
        if (value < token.min || value > token.max) Fail(QLatin1String(token.rangeError));
        values[token.field] = value;
    }
    if (i < text.size())
        Fail(QStringLiteral("ORA-01830: date format picture ends before converting entire input string"));
    if (!QDate::isValid(values[Year], values[Month], values[Day]))
        Fail(QStringLiteral("ORA-01839: date not valid for month specified"));
    return ComposeDateTime(EncodeDate(values[Year], values[Month], values[Day]),
                           EncodeTime(values[Hour], values[Minute], values[Second], 0));
}

// Texts are worked on in UTF-8, as SQLite keeps them; positions and lengths
// count characters, so the bytes that continue a character do not count.
bool Continues(char c) { return (uchar(c) & 0xC0) == 0x80; }

qint64 CharCount(std::string_view text) {
    return qint64(std::count_if(text.begin(), text.end(), [](char c) { return !Continues(c); }));
}

size_t NextChar(std::string_view text, size_t at) {
    for (++at; at < text.size() && Continues(text[at]);) ++at;
    return at;
}

size_t PreviousChar(std::string_view text, size_t at) {
    for (--at; at > 0 && Continues(text[at]);) --at;
    return at;
}

// Where the character of that index (from 0) starts; the size past the end.
size_t ByteOf(std::string_view text, qint64 index) {
    size_t at = 0;
    for (; at < text.size() && index > 0; --index) at = NextChar(text, at);
    return at;
}

std::string_view Left(std::string_view text, qint64 chars) { return text.substr(0, ByteOf(text, chars)); }

// What a function gives back: UTF-8 texts of its own or of its arguments,
// numbers or a blob argument as it is. An empty text goes back as NULL.
using Result = std::variant<std::monostate, qint64, double, std::string_view, std::string, sqlite3_value*>;

// The arguments of one call, converted as Oracle converts them.
class Args {
public:
    Args(sqlite3_context* context, int count, sqlite3_value** values)
        : context_(context), count_(count), values_(values) {}

    int Count() const { return count_; }
    // Oracle has no empty text: '' is NULL.
    bool IsNull(int i) const {
        const int type = Type(i);
        return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(values_[i]) == 0);
    }
    bool AnyNull() const {
        for (int i = 0; i < count_; ++i)
            if (IsNull(i)) return true;
        return false;
    }
    bool IsText(int i) const { return Type(i) == SQLITE_TEXT || Type(i) == SQLITE_BLOB; }

    // The argument as it is, for the function's result.
    Result Same(int i) const;

    // The text as SQLite holds it; a number written as Oracle writes it.
    // Valid until the call returns.
    std::string_view Utf8(int i) const {
        switch (Type(i)) {
        case SQLITE_INTEGER: {
            // Digits in the call's own place and texts read without a terminator: saves 902 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
            if (size_t(i) < std::size(digits_)) {
                char* const begin = digits_[size_t(i)];
                return {begin, size_t(std::to_chars(begin, begin + 24, sqlite3_value_int64(values_[i])).ptr - begin)};
            }
            return numbers_.emplace_front(std::to_string(sqlite3_value_int64(values_[i])));
        }
        case SQLITE_FLOAT: return numbers_.emplace_front(PlainText(Num(i)).toStdString());
        case SQLITE_NULL: return {};
        default: {
            // The connection keeps texts in UTF-8: their bytes are read as they are.
            const auto* text = static_cast<const char*>(sqlite3_value_blob(values_[i]));
            return {text, size_t(sqlite3_value_bytes(values_[i]))};
        }
        }
    }

    QString Text(int i) const {
        const std::string_view text = Utf8(i);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    Number Num(int i) const {
        switch (Type(i)) {
        case SQLITE_INTEGER: return FromInteger(sqlite3_value_int64(values_[i]));
        case SQLITE_FLOAT: return FromReal(sqlite3_value_double(values_[i]));
        default: return ParseNumber(Text(i));
        }
    }

    // Positions, lengths and counts: Oracle drops the decimals.
    qint64 Integer(int i) const {
        constexpr qint64 Limit = 1'000'000'000'000'000;
        if (Type(i) == SQLITE_INTEGER) return std::clamp<qint64>(sqlite3_value_int64(values_[i]), -Limit, Limit);
        return qint64(std::clamp(std::trunc(Num(i).Real()), -double(Limit), double(Limit)));
    }

    // ROUND and TRUNC places; past MaxDecimals nothing changes.
    int Places(int i) const { return i < count_ ? int(std::clamp<qint64>(Integer(i), -MaxDecimals, MaxDecimals)) : 0; }

    qint64 TextLimit() const { return sqlite3_limit(sqlite3_context_db_handle(context_), SQLITE_LIMIT_LENGTH, -1); }

    // What `use` makes of argument i as `parse` reads it; SQLite keeps the
    // reading for the next rows while the argument is a constant.
    template <typename T, typename Use>
    auto WithParsed(int i, T (*parse)(const QString&), Use use) const {
        if (const auto* kept = static_cast<const T*>(sqlite3_get_auxdata(context_, i))) return use(*kept);
        auto made = std::make_unique<T>(parse(Text(i)));
        auto result = use(*made);
        sqlite3_set_auxdata(context_, i, made.release(), [](void* p) { delete static_cast<T*>(p); });
        return result;
    }

private:
    int Type(int i) const { return sqlite3_value_type(values_[i]); }

    sqlite3_context* context_;
    int count_;
    sqlite3_value** values_;
    mutable std::forward_list<std::string> numbers_;  // the texts Utf8 wrote
    mutable char digits_[4][24];
};

// A text goes back as its bytes, which SQLite copies into the room its result
// kept from the row before; sqlite3_result_value would allocate the copy at
// every call.
Result Args::Same(int i) const {
    switch (Type(i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(values_[i]));
    case SQLITE_FLOAT: return sqlite3_value_double(values_[i]);
    // A text's bytes, not its value: saves 84 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    case SQLITE_TEXT: return Utf8(i);
    case SQLITE_BLOB: return values_[i];
    default: return {};
    }
}

using Function = Result (*)(const Args&);

Result FromNumber(const Number& number) {
    if (number.whole) return number.integer;
    return number.real;
}

struct SetResult {
    sqlite3_context* context;

    void operator()(std::monostate) const { sqlite3_result_null(context); }
    void operator()(qint64 integer) const { sqlite3_result_int64(context, integer); }
    void operator()(double real) const { sqlite3_result_double(context, real); }
    void operator()(sqlite3_value* value) const { sqlite3_result_value(context, value); }
    void operator()(std::string_view text) const {
        if (text.empty()) sqlite3_result_null(context);
        else sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void operator()(const std::string& text) const { (*this)(std::string_view(text)); }
};

template <Function F>
void Call(sqlite3_context* context, int count, sqlite3_value** values) {
    try {
        std::visit(SetResult{context}, F(Args(context, count, values)));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

Result Nvl(const Args& a) { return a.Same(a.IsNull(0) ? 1 : 0); }

Result Nvl2(const Args& a) { return a.Same(a.IsNull(0) ? 2 : 1); }

// Searches compare as numbers when the first search is a number, else as
// text; NULL matches NULL.
Result Decode(const Args& a) {
    if (a.Count() < 3) Fail(QStringLiteral("ORA-00938: not enough arguments for function"));
    const bool numeric = !a.IsText(1) && !a.IsNull(1);
    for (int search = 1; search + 1 < a.Count(); search += 2) {
        const bool matches = a.IsNull(0) || a.IsNull(search)
                                 ? a.IsNull(0) && a.IsNull(search)
                                 : (numeric ? a.Num(0) == a.Num(search) : a.Utf8(0) == a.Utf8(search));
        if (matches) return a.Same(search + 1);
    }
    if (a.Count() % 2 == 0) return a.Same(a.Count() - 1);
    return {};
}

// A whole number stays an integer and a date stays a REAL day.
Result Trunc(const Args& a) {
    if (a.AnyNull()) return {};
    if (a.Count() == 2 && a.IsText(1)) Unsupported("TRUNC", a.Text(1));
    const Number number = a.Num(0);
    const int places = a.Places(1);
    if (number.whole && places >= 0) return number.integer;
    const double truncated = Truncated(number.Real(), places);
    if (number.whole) return qint64(truncated);
    return truncated;
}

Result Round(const Args& a) {
    if (a.AnyNull()) return {};
    const Number number = a.Num(0);
    const int places = a.Places(1);
    if (number.whole && places >= 0) return number.integer;
    const double rounded = RoundTo(number.Real(), places);
    constexpr double IntegerLimit = 9223372036854775808.0;  // 2^63
    if (number.whole && std::fabs(rounded) < IntegerLimit) return qint64(rounded);
    return rounded;
}

// A TO_CHAR mask: of a number, or else of a date.
struct CharMask {
    std::optional<NumberMask> number;
    std::vector<DateElement> date;
};

CharMask ParseCharMask(const QString& mask) {
    if (std::optional<NumberMask> number = ParseNumberMask(mask)) return {std::move(number), {}};
    return {std::nullopt, ParseDateMask(mask, "TO_CHAR")};
}

// Dates are REAL days like any number: a date mask says the value is one.
Result ToChar(const Args& a) {
    if (a.AnyNull()) return {};
    if (a.Count() == 1) return a.Utf8(0);
    // The mask read once for the statement, not for each row: saves 443 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    return a.WithParsed(1, ParseCharMask, [&](const CharMask& mask) -> Result {
        if (mask.number) return FormatNumber(*mask.number, a.Num(0)).toStdString();
        // Oracle reads a text as a number, which a date mask does not format.
        if (a.IsText(0)) {
            static_cast<void>(a.Num(0));
            Fail(QStringLiteral("ORA-01481: invalid number format model"));
        }
        return FormatDate(mask.date, a.Num(0).Real());
    });
}

Result ToNumber(const Args& a) {
    if (a.AnyNull()) return {};
    if (a.Count() == 1) return FromNumber(a.Num(0));
    const QString mask = a.Text(1);
    const std::optional<NumberMask> numberMask = ParseNumberMask(mask);
    if (!numberMask) Unsupported("TO_NUMBER", mask);
    return FromNumber(ParseNumber(a.Text(0), *numberMask));
}

Result ToDate(const Args& a) {
    if (a.AnyNull()) return {};
    return ParseDate(a.Text(0), a.Count() == 2 ? a.Text(1) : QString::fromLatin1(SessionDateFormat));
}

// Position 0 counts as 1 and a negative one counts from the end, the only
// place that needs the text's length.
Result Substr(const Args& a) {
    if (a.AnyNull()) return {};
    const std::string_view text = a.Utf8(0);
    const qint64 position = a.Integer(1);
    const qint64 length = a.Count() == 3 ? a.Integer(2) : std::numeric_limits<qint64>::max();
    const qint64 start = position > 0 ? position - 1 : position == 0 ? 0 : CharCount(text) + position;
    if (start < 0 || length < 1) return {};
    return Left(text.substr(ByteOf(text, start)), length);
}

// Oracle cuts a text longer than the width, on the right for both sides.
Result Pad(const Args& a, bool left) {
    if (a.AnyNull()) return {};
    const std::string_view text = a.Utf8(0);
    const qint64 width = a.Integer(1);
    if (width < 1) return {};
    if (width > a.TextLimit()) Fail(QStringLiteral("string or blob too big"));
    const qint64 size = CharCount(text);
    if (size >= width) return Left(text, width);
    const std::string_view pad = a.Count() == 3 ? a.Utf8(2) : std::string_view(" ");
    const qint64 padSize = CharCount(pad);
    std::string padded;
    if (!left) padded += text;
    for (qint64 missing = width - size; missing > 0; missing -= padSize) padded += Left(pad, missing);
    if (left) padded += text;
    return padded;
}

Result Lpad(const Args& a) { return Pad(a, true); }

Result Rpad(const Args& a) { return Pad(a, false); }

// A negative position searches backwards from that place from the end;
// occurrences may overlap.
Result Instr(const Args& a) {
    if (a.AnyNull()) return {};
    const std::string_view text = a.Utf8(0);
    const std::string_view sought = a.Utf8(1);
    const qint64 position = a.Count() >= 3 ? a.Integer(2) : 1;
    qint64 occurrence = a.Count() == 4 ? a.Integer(3) : 1;
    if (occurrence < 1) Fail(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
    if (position == 0) return qint64(0);
    const bool forward = position > 0;
    const qint64 from = forward ? position - 1 : CharCount(text) + position;
    if (from < 0) return qint64(0);
    for (size_t at = ByteOf(text, from);;) {
        const size_t found = forward ? text.find(sought, at) : text.rfind(sought, at);
        if (found == std::string_view::npos) break;
        if (--occurrence == 0) return CharCount(text.substr(0, found)) + 1;
        if (!forward && found == 0) break;
        at = forward ? NextChar(text, found) : PreviousChar(text, found);
    }
    return qint64(0);
}

// Unicode case rules.
Result ChangeCase(const Args& a, bool upper) {
    if (a.AnyNull()) return {};
    return (upper ? a.Text(0).toUpper() : a.Text(0).toLower()).toStdString();
}

Result Upper(const Args& a) { return ChangeCase(a, true); }

Result Lower(const Args& a) { return ChangeCase(a, false); }

Result Length(const Args& a) {
    if (a.AnyNull()) return {};
    return CharCount(a.Utf8(0));
}

// A character is in the set when its bytes are: UTF-8 matches only whole characters.
std::string_view Trimmed(std::string_view text, std::string_view set, bool leading, bool trailing) {
    const auto inSet = [&](size_t begin, size_t end) { return set.find(text.substr(begin, end - begin)) != set.npos; };
    size_t begin = 0, end = text.size();
    while (leading && begin < end && inSet(begin, NextChar(text, begin))) begin = NextChar(text, begin);
    while (trailing && end > begin && inSet(std::max(begin, PreviousChar(text, end)), end))
        end = std::max(begin, PreviousChar(text, end));
    return text.substr(begin, end - begin);
}

Result Trim(const Args& a) {
    if (a.AnyNull()) return {};
    return Trimmed(a.Utf8(0), " ", true, true);
}

Result SideTrim(const Args& a, bool leading) {
    if (a.AnyNull()) return {};
    return Trimmed(a.Utf8(0), a.Count() == 2 ? a.Utf8(1) : std::string_view(" "), leading, !leading);
}

Result Ltrim(const Args& a) { return SideTrim(a, true); }

Result Rtrim(const Args& a) { return SideTrim(a, false); }

// Every occurrence of `sought` (not empty) in `text` replaced by `by`, into
// `out`; false, leaving `out` alone, when there is none. When `text` is what
// `out` holds and `by` is no longer than `sought`, the text changes in its
// place: what is written never passes what is still to be read.
bool ReplaceAll(std::string_view text, std::string_view sought, std::string_view by, std::string& out) {
    size_t found = text.find(sought);
    if (found == text.npos) return false;
    // The text changed in its place, not copied for each search: saves 95 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (text.data() != out.data() || by.size() > sought.size()) {
        std::string replaced;
        replaced.reserve(text.size());
        size_t copied = 0;
        for (; found != text.npos; found = text.find(sought, copied)) {
            replaced.append(text.substr(copied, found - copied)).append(by);
            copied = found + sought.size();
        }
        replaced.append(text.substr(copied));
        out = std::move(replaced);
        return true;
    }
    char* const begin = out.data();
    size_t written = found, read = found;
    for (; found != text.npos; found = text.find(sought, read)) {
        std::memmove(begin + written, begin + read, found - read);
        written += found - read;
        if (!by.empty()) std::memcpy(begin + written, by.data(), by.size());
        written += by.size();
        read = found + sought.size();
    }
    std::memmove(begin + written, begin + read, text.size() - read);
    out.resize(written + text.size() - read);
    return true;
}

// REPLACE(text, search, replacement) and its chain of pairs, which stands for
// REPLACE(REPLACE(text, s1, r1), s2, r2)...: each pair works on what the one
// before left, so a replacement may make a later search's text. A NULL or
// empty search leaves the text as it is; a NULL or missing replacement
// removes the search. The argument's bytes serve until a search is found,
// and a chain that only shortens changes one copy in its place.
Result Replace(const Args& a) {
    if (a.IsNull(0)) return {};
    std::string_view text = a.Utf8(0);
    std::string replaced;
    bool changed = false;
    for (int pair = 1; pair < a.Count(); pair += 2) {
        if (a.IsNull(pair)) continue;
        const std::string_view sought = a.Utf8(pair);
        if (sought.empty()) continue;
        const std::string_view by = pair + 1 < a.Count() ? a.Utf8(pair + 1) : std::string_view();
        if (!ReplaceAll(text, sought, by, replaced)) continue;
        changed = true;
        text = replaced;
    }
    if (!changed) return text;
    return replaced;
}

// The || operator: NULL operands count as the empty text, numbers are
// written as Oracle writes them.
Result Concat(const Args& a) {
    std::string text;
    for (int i = 0; i < a.Count(); ++i)
        if (!a.IsNull(i)) text += a.Utf8(i);
    return text;
}

struct Registration {
    const char* name;
    int minArgs, maxArgs;  // -1: any number
    void (*call)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

constexpr Registration Registrations[] = {
    {"NVL", 2, 2, Call<Nvl>, true},
    {"NVL2", 3, 3, Call<Nvl2>, true},
    {"DECODE", -1, -1, Call<Decode>, true},
    {"TRUNC", 1, 2, Call<Trunc>, true},
    {"ROUND", 1, 2, Call<Round>, true},
    {"TO_CHAR", 1, 2, Call<ToChar>, true},
    {"TO_NUMBER", 1, 2, Call<ToNumber>, true},
    {"TO_DATE", 1, 2, Call<ToDate>, false},  // missing fields come from the clock
    {"SUBSTR", 2, 3, Call<Substr>, true},
    {"LPAD", 2, 3, Call<Lpad>, true},
    {"RPAD", 2, 3, Call<Rpad>, true},
    {"INSTR", 2, 4, Call<Instr>, true},
    {"UPPER", 1, 1, Call<Upper>, true},
    {"LOWER", 1, 1, Call<Lower>, true},
    {"LENGTH", 1, 1, Call<Length>, true},
    {"TRIM", 1, 1, Call<Trim>, true},
    {"LTRIM", 1, 2, Call<Ltrim>, true},
    {"RTRIM", 1, 2, Call<Rtrim>, true},
    {"REPLACE", 2, 3, Call<Replace>, true},
    {"ORACLE$REPLACE", -1, -1, Call<Replace>, true},  // nested REPLACE calls, folded by the dialect
    {"ORACLE$CONCAT", -1, -1, Call<Concat>, true},
};

}  // namespace

void RegisterOracleFunctions(sqlite3* db) {
    for (const Registration& r : Registrations) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        for (int args = r.minArgs; args <= r.maxArgs; ++args)
            if (sqlite3_create_function_v2(db, r.name, args, flags, nullptr, r.call, nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                throw EDatabaseError(QStringLiteral("Não foi possível registrar a função %1: %2")
                                         .arg(QLatin1String(r.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}
