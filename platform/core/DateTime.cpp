#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <QStringList>
#include <charconv>
#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;
// 30/12/1899 as a constant, so that conversions work during any file's static start-up.
constexpr QDate Epoch = QDate::fromJulianDay(2415019);

std::function<TDateTime()>& ClockSource() {
    static std::function<TDateTime()> clock;
    return clock;
}

// Whole day and milliseconds of the day. Before the epoch the day counts
// towards zero and the fraction is still the time, as the platform does.
struct DayAndMs {
    qint64 day;
    qint64 millis;
};

DayAndMs Split(TDateTime value) {
    if (value >= 0) {
        const qint64 total = std::llround(value * MsPerDay);
        return {total / MsPerDay, total % MsPerDay};
    }
    const double day = std::trunc(value);
    const qint64 millis = std::min<qint64>(std::llround(std::fabs(value - day) * MsPerDay), MsPerDay - 1);
    return {static_cast<qint64>(day), millis};
}

// The digits, zeros on the left up to the width, a sign before them.
// Written in place, not through QString::arg, with the text's room taken first: saves 395 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
void AppendPadded(QString& out, int value, int width) {
    char digits[16];
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits;
    if (value < 0) {
        out += u'-';
        ++first;
        --width;
    }
    for (qsizetype n = end - first; n < width; ++n) out += u'0';
    out += QLatin1StringView(first, end - first);
}

[[noreturn]] void InvalidDate(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
}

int ExpandYear(int year, int digits) {
    if (digits > 2) return year;
    const int first = DecodeDate(Date()).year - 50;
    int expanded = first - first % 100 + year;
    if (expanded < first) expanded += 100;
    return expanded;
}

// Order of day, month and year in the short date format.
QString DateFieldOrder() {
    QString order;
    for (const QChar c : FormatSettings().ShortDateFormat.toLower()) {
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c)) order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

TDateTime ParseDate(const QString& text, const QString& original) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3) InvalidDate(original);
    const QString order = DateFieldOrder();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (!AllDigits(parts[i]) || parts[i].size() > 4) InvalidDate(original);
        const int value = parts[i].toInt();
        switch (order[i].unicode()) {
        case u'd': day = value; break;
        case u'm': month = value; break;
        default: year = ExpandYear(value, parts[i].size()); break;
        }
    }
    if (!QDate::isValid(year, month, day)) InvalidDate(original);
    return EncodeDate(year, month, day);
}

TDateTime ParseTime(const QString& text, const QString& original) {
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3) InvalidDate(original);
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        if (!AllDigits(parts[i]) || parts[i].size() > 2) InvalidDate(original);
        values[i] = parts[i].toInt();
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59) InvalidDate(original);
    return EncodeTime(values[0], values[1], values[2], 0);
}

}  // namespace

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

TDateTime EncodeDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid()) throw EConvertError(QStringLiteral("Data inválida: %1/%2/%3").arg(day).arg(month).arg(year));
    return static_cast<TDateTime>(Epoch.daysTo(date));
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError(QStringLiteral("Hora inválida: %1:%2:%3").arg(hour).arg(minute).arg(second));
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / MsPerDay;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    return date < 0 ? date - time : date + time;
}

TDateParts DecodeDate(TDateTime value) {
    TDateParts parts;
    ToQDate(value).getDate(&parts.year, &parts.month, &parts.day);
    return parts;
}

TTimeParts DecodeTime(TDateTime value) {
    const qint64 millis = Split(value).millis;
    return {int(millis / 3600000), int(millis / 60000 % 60), int(millis / 1000 % 60), int(millis % 1000)};
}

TDateTime DateOf(TDateTime value) { return static_cast<TDateTime>(Split(value).day); }

QDate ToQDate(TDateTime value) { return Epoch.addDays(Split(value).day); }

QTime ToQTime(TDateTime value) { return QTime::fromMSecsSinceStartOfDay(int(Split(value).millis)); }

TDateTime FromQDate(const QDate& date) { return static_cast<TDateTime>(Epoch.daysTo(date)); }

TDateTime FromQDateTime(const QDateTime& dateTime) {
    const QTime time = dateTime.time();
    return ComposeDateTime(FromQDate(dateTime.date()),
                           EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
}

QString FormatDateTime(const QString& mask, TDateTime value) {
    const TDateParts date = DecodeDate(value);
    const TTimeParts time = DecodeTime(value);
    QString out;
    out.reserve(mask.size() + 2);
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == lower) ++run;
        auto field = [&](int v, int maxRun) {
            if (run > maxRun) throw EConvertError(QStringLiteral("Formato de data não suportado: %1").arg(mask));
            AppendPadded(out, v, run == 1 ? 1 : int(run));
        };
        switch (lower.unicode()) {
        case u'd': field(date.day, 2); break;
        case u'm':
            if (afterHour) field(time.minute, 2);
            else field(date.month, 2);
            break;
        case u'y':
            if (run == 2) AppendPadded(out, date.year % 100, 2);
            else if (run == 4) AppendPadded(out, date.year, 4);
            else throw EConvertError(QStringLiteral("Formato de data não suportado: %1").arg(mask));
            break;
        case u'h': field(time.hour, 2); break;
        case u'n': field(time.minute, 2); break;
        case u's': field(time.second, 2); break;
        case u'z':
            if (run == 1) out += QString::number(time.millisecond);
            else if (run == 3) AppendPadded(out, time.millisecond, 3);
            else throw EConvertError(QStringLiteral("Formato de data não suportado: %1").arg(mask));
            break;
        default: out += QString(run, c); break;
        }
        if (lower == u'h') afterHour = true;
        else if (lower.isLetter()) afterHour = false;
        i += run;
    }
    return out;
}

QString DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }

QString TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }

QString DateTimeToStr(TDateTime value) {
    if (Split(value).millis == 0) return DateToStr(value);
    return DateToStr(value) + u' ' + TimeToStr(value);
}

TDateTime StrToDate(const QString& text) { return ParseDate(text.trimmed(), text); }

TDateTime StrToDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) return ParseDate(trimmed, text);
    return ComposeDateTime(ParseDate(trimmed.left(blank), text), ParseTime(trimmed.mid(blank + 1).trimmed(), text));
}

TDateTime Now() {
    const auto& clock = ClockSource();
    return clock ? clock() : FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date() { return DateOf(Now()); }

void SetClock(std::function<TDateTime()> clock) { ClockSource() = std::move(clock); }
