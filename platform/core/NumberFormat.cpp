#include "platform/core/NumberFormat.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr int SignificantDigits = 15;

// A finite value as sign, digits and the position of the decimal point:
// value = 0.digits × 10^point.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zero unless the value is zero
    int point = 0;

    bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

Decimal ToDecimal(double value) {
    Decimal d;
    if (value == 0 || !std::isfinite(value)) {
        d.digits = "0";
        d.point = 1;
        return d;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", SignificantDigits - 1, std::fabs(value));
    const std::string text(buffer);
    const auto e = text.find('e');
    d.negative = value < 0;
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    return d;
}

// Keeps `decimals` places after the point, rounding half away from zero.
Decimal Rounded(Decimal d, int decimals) {
    const Decimal zero{false, "0", 1};
    const int keep = d.point + decimals;
    if (keep < 0) return zero;
    if (keep >= int(d.digits.size())) {
        d.digits.append(keep - d.digits.size(), '0');
        return d;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
        if (i >= 0) ++d.digits[i];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    return d.digits.empty() || d.IsZero() ? zero : d;
}

std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return "";
    std::string s = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
    s.append(std::max<int>(0, d.point - int(s.size())), '0');
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? "" : s.substr(first);
}

std::string FractionDigits(const Decimal& d) {
    std::string s;
    for (int i = d.point; i < int(d.digits.size()); ++i) s += i < 0 ? '0' : d.digits[i];
    return s;
}

struct Mask {
    QString prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0, maxDecimals = 0;
    bool thousands = false;
};

Mask ParseMask(const QString& text) {
    Mask mask;
    bool seenDigit = false, inFraction = false, seenZero = false;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            literal += text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (!seenDigit) mask.prefix = literal;
            literal.clear();
            seenDigit = true;
            if (inFraction) {
                ++mask.maxDecimals;
                if (c == u'0') mask.minDecimals = mask.maxDecimals;
            } else {
                seenZero = seenZero || c == u'0';
                if (seenZero) ++mask.minInteger;
            }
        } else if (c == u'.' && !inFraction) {
            if (!seenDigit) mask.prefix = literal;
            literal.clear();
            seenDigit = true;
            inFraction = true;
        } else if (c == u',' && !inFraction) {
            mask.thousands = true;
        } else {
            literal += c;
        }
    }
    if (seenDigit) mask.suffix = literal;
    else mask.prefix = literal;
    return mask;
}

QString Grouped(const std::string& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u'.';
        out += QChar(digits[i]);
    }
    return out;
}

[[noreturn]] void NotAFloat(QStringView text) {
    throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
}

[[noreturn]] void NotAnInteger(QStringView text) {
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
}

// The text as a C number: optional sign, digits, one decimal comma and an
// exponent. Empty when it is no number.
std::string CNumber(QStringView text) {
    const QStringView t = text.trimmed();
    std::string out;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out += char(t[i++].unicode());
    bool digits = false, comma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            out += char(c.unicode());
            digits = true;
        } else if (c == u',' && !comma) {
            out += '.';
            comma = true;
        } else {
            break;
        }
    }
    if (!digits) return {};
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out += char(t[i++].unicode());
        bool exponentDigits = false;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            out += char(t[i].unicode());
            exponentDigits = true;
        }
        if (!exponentDigits) return {};
    }
    return i == t.size() ? out : std::string();
}

// The mask's sections split at the semicolons outside quotes.
QStringList Sections(const QString& mask) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : mask) {
        if (quote.isNull() && c == u';') {
            sections << QString();
            continue;
        }
        if (c == u'"' || c == u'\'') quote = quote.isNull() ? c : (quote == c ? QChar() : quote);
        sections.back() += c;
    }
    return sections;
}

QString FormatSection(const QString& maskText, double value) {
    const Mask mask = ParseMask(maskText);
    const Decimal d = Rounded(ToDecimal(value), mask.maxDecimals);
    std::string integer = IntegerDigits(d);
    if (int(integer.size()) < mask.minInteger) integer.insert(0, mask.minInteger - integer.size(), '0');
    std::string fraction = FractionDigits(d);
    fraction.resize(mask.maxDecimals, '0');
    while (int(fraction.size()) > mask.minDecimals && fraction.back() == '0') fraction.pop_back();

    QString out = mask.prefix;
    if (d.negative) out += u'-';
    out += mask.thousands ? Grouped(integer) : QString::fromStdString(integer);
    if (!fraction.empty()) out += u',' + QString::fromStdString(fraction);
    return out + mask.suffix;
}

// Up to 15 digits and nothing else: the whole number they make, exactly
// as strtod reads it; -1 for any other text.
double PlainDigits(QStringView text) {
    if (text.isEmpty() || text.size() > 15) return -1;
    if (!AllDigits(text)) return -1;
    return double(DigitsValue(text));
}

}  // namespace

// Sections as the platform has them: positive and zero; negative, written
// without its sign; zero. A value that rounds to zero is no negative.
QString FormatFloat(const QString& maskText, double value) {
    const QStringList sections = Sections(maskText);
    if (sections.size() > 1) {
        const Decimal d = Rounded(ToDecimal(value), ParseMask(sections[0]).maxDecimals);
        if (d.IsZero() && sections.size() > 2 && !sections[2].isEmpty()) return FormatSection(sections[2], 0);
        if (d.negative && !sections[1].isEmpty()) return FormatSection(sections[1], -value);
    }
    return FormatSection(sections[0], value);
}

bool NumberAsShown(QStringView text, double& value) {
    static const QRegularExpression shown(
        QStringLiteral(R"(^(-?)\s*(?:R\$\s*)?(-?)(\d{1,3}(?:\.\d{3})+|\d+)(?:,(\d+))?$)"));
    const QRegularExpressionMatch m = shown.match(text.trimmed().toString());
    if (!m.hasMatch() || (m.capturedLength(1) > 0 && m.capturedLength(2) > 0)) return false;
    const QString digits = m.captured(3).remove(u'.') + u'.' + m.captured(4);
    value = std::strtod(digits.toLatin1().constData(), nullptr);
    if (m.capturedLength(1) + m.capturedLength(2) > 0 && value != 0) value = -value;
    return true;
}

double RoundTo(double value, int decimals) {
    // An amount in cents is a whole number near enough, without the decimal expansion: saves 2,336 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (decimals >= 0 && std::fabs(value) < 1e15) {
        const double whole = std::round(value);
        if (value == whole) return whole == 0 ? 0.0 : whole;
        if (std::fabs(value - whole) < std::fabs(value) * 0.25e-15) return whole;
    }
    const Decimal d = Rounded(ToDecimal(value), decimals);
    std::string text = d.negative ? "-0." : "0.";
    text += d.digits;
    return std::strtod((text + "e" + std::to_string(d.point)).c_str(), nullptr);
}

QString CurrToStr(double value) {
    const QString text = FormatFloat(QStringLiteral("#,##0.00"), std::abs(value));
    return (RoundTo(value, 2) < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + text;
}

QStringView WholeToStr(double value, TWholeDigits& digits) {
    if (!(std::fabs(value) < 1e15) || value != std::trunc(value)) return {};
    qint64 whole = qint64(value);
    const bool negative = whole < 0;
    quint64 rest = quint64(negative ? -whole : whole);
    auto at = digits.end();
    do *--at = char16_t(u'0' + rest % 10);
    while (rest /= 10);
    if (negative) *--at = u'-';
    return QStringView(at, digits.end());
}

QString FloatToStr(double value) {
    // A whole number of up to 15 digits is its digits, as an id or an amount in cents is: saves 993 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    TWholeDigits digits;
    if (const QStringView whole = WholeToStr(value, digits); !whole.isEmpty()) return whole.toString();
    Decimal d = ToDecimal(value);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    if (d.IsZero()) return QStringLiteral("0");
    if (d.point > SignificantDigits || d.point < -3) {
        QString mantissa = QChar(d.digits[0]);
        if (d.digits.size() > 1) mantissa += u',' + QString::fromStdString(d.digits.substr(1));
        return sign + mantissa + u'E' + QString::number(d.point - 1);
    }
    const std::string integer = IntegerDigits(d);
    const std::string fraction = FractionDigits(d);
    QString out = sign + (integer.empty() ? QStringLiteral("0") : QString::fromStdString(integer));
    if (!fraction.empty()) out += u',' + QString::fromStdString(fraction);
    return out;
}

bool AllInRange(QStringView text, char16_t first, char16_t last) {
    // Eight characters a step, in a vector the compiler keeps in one register: saves 207 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    using Lanes = quint16 __attribute__((vector_size(16)));
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    const quint16 width = quint16(last - first);
    Lanes outside = {};
    for (; end - c >= 8; c += 8) {
        Lanes lanes;
        std::memcpy(&lanes, c, sizeof lanes);
        outside |= Lanes((lanes - first) > width);
    }
    quint64 halves[2];
    std::memcpy(halves, &outside, sizeof halves);
    return (halves[0] | halves[1]) == 0 && std::all_of(c, end, [&](char16_t ch) { return quint16(ch - first) <= width; });
}

double StrToFloat(QStringView text) {
    // Plain digits, as a bank file's numbers mostly are, without strtod: saves 130 M of bench_return n:100000's 6,202 M at 2b40087
    if (const double plain = PlainDigits(text); plain >= 0) return plain;
    const std::string number = CNumber(text);
    if (number.empty()) NotAFloat(text);
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) NotAFloat(text);
    return value;
}

qint64 StrToInt64(QStringView text) {
    const QStringView t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    const qsizetype start = negative || t.startsWith(u'+') ? 1 : 0;
    if (start == t.size()) NotAnInteger(text);
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : std::numeric_limits<qint64>::max();
    for (qsizetype i = start; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') NotAnInteger(text);
        if (magnitude > (limit - (c - u'0')) / 10) NotAnInteger(text);
        magnitude = magnitude * 10 + (c - u'0');
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

int StrToInt(const QString& text) {
    const qint64 value = StrToInt64(text);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) NotAnInteger(text);
    return int(value);
}

double StrToFloatDef(const QString& text, double fallback) {
    const std::string number = CNumber(text);
    return number.empty() ? fallback : std::strtod(number.c_str(), nullptr);
}

double StrToAmount(const QString& text) {
    double value = 0;
    if (!NumberAsShown(text, value)) NotAFloat(text);
    return value;
}

int StrToIntDef(const QString& text, int fallback) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}
