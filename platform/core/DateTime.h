#pragma once
// Dates as the system keeps them: a TDateTime is a count of days since
// 30/12/1899, with the time of day as the fraction. Text forms use the fixed
// Brazilian settings: "dd/mm/yyyy" dates and "hh:nn:ss" times.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

using TDateTime = double;

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};

// The process's settings; the library sets the short date format at load.
TFormatSettings& FormatSettings();

// Raise EConvertError when the parts make no date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

struct TDateParts {
    int year, month, day;
};
struct TTimeParts {
    int hour, minute, second, millisecond;
};
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

TDateTime DateOf(TDateTime value);  // the day without its time

QDate ToQDate(TDateTime value);
QTime ToQTime(TDateTime value);
TDateTime FromQDate(const QDate& date);
TDateTime FromQDateTime(const QDateTime& dateTime);

// Masks of the platform: d dd m mm yy yyyy h hh n nn s ss z zzz, "/" and ":"
// as the separators and quoted literals; m right after an hour means minutes.
QString FormatDateTime(const QString& mask, TDateTime value);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);  // the time only when there is one

// Read with the short date format; raise EConvertError on bad text. A year
// of one or two digits falls in the hundred years that begin fifty years
// before the current one.
TDateTime StrToDate(const QString& text);
TDateTime StrToDateTime(const QString& text);

// The clock. Tests replace it; an empty function restores the machine's.
TDateTime Now();
TDateTime Date();
void SetClock(std::function<TDateTime()> clock);
