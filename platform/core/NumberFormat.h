#pragma once
// Numbers as text, with the fixed Brazilian separators: the comma for
// decimals and the dot for thousands. Every amount written to a file or
// compared as text goes through FormatFloat, so that it rounds one way:
// the value to 15 significant digits first, then half away from zero.

#include <QString>
#include <algorithm>
#include <array>

// Masks: "0" and "#" digit places, "." the decimal point, "," anywhere in
// the integer part for thousands groups, literal text before and after the
// digits (quoted or not). The integer part is never cut. Sections after
// semicolons format negative values (without their sign) and zero.
QString FormatFloat(const QString& mask, double value);

// The value rounded to the decimals as FormatFloat rounds it.
double RoundTo(double value, int decimals);

// The currency format with two decimals: "R$ 1.234,56", "-R$ 0,50".
QString CurrToStr(double value);

// Shortest text of up to 15 significant digits ("1234,5", "1E20").
QString FloatToStr(double value);
// FloatToStr's text of a whole number of up to 15 digits, as an id is,
// written into `digits`; empty for any other number.
using TWholeDigits = std::array<char16_t, 16>;
QStringView WholeToStr(double value, TWholeDigits& digits);

// Whether every character lies from `first` to `last`; the empty text does.
bool AllInRange(QStringView text, char16_t first, char16_t last);

// Whether every character is an ASCII decimal digit; the empty text is.
inline bool AllDigits(QStringView text) { return AllInRange(text, u'0', u'9'); }
inline bool AllZeros(QStringView text) { return AllInRange(text, u'0', u'0'); }

// The value of text known to be decimal digits, without a conversion
// routine (Qt's goes through its locale code); up to 18 of them fit.
inline qint64 DigitsValue(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits) value = value * 10 + (c.unicode() - u'0');
    return value;
}

// A number as the forms show it and a clerk types it: "1.500,00",
// "1500,00", "1500", "1500,5", "-30", with or without "R$ " in front. A dot
// stands only between groups of three digits; an exponent, letters or any
// other text is no number (false).
bool NumberAsShown(QStringView text, double& value);

// Raise EConvertError on text that is no number.
double StrToFloat(QStringView text);
inline double StrToFloat(const QString& text) { return StrToFloat(QStringView(text)); }
int StrToInt(const QString& text);
qint64 StrToInt64(QStringView text);
inline qint64 StrToInt64(const QString& text) { return StrToInt64(QStringView(text)); }
double StrToFloatDef(const QString& text, double fallback);
// NumberAsShown, raising EConvertError on text that is none.
double StrToAmount(const QString& text);
int StrToIntDef(const QString& text, int fallback);
