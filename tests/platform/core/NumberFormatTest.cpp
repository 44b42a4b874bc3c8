#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST(FormatFloat, RoundsAndFormatsLikeThePlatform) {
    const FormatCase cases[] = {
        // halves round away from zero once the value is taken to 15 digits
        {"0.00", 2.675, "2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 0.285, "0,29"},
        {"0.00", -0.005, "-0,01"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.49999, "0"},
        {"0.0000", 1.23456, "1,2346"},
        // zero, and a negative that rounds to zero, carry no sign
        {"0.00", 0, "0,00"},
        {"0.00", -0.001, "0,00"},
        // thousands groups wherever the comma stands in the integer part
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", 1234.5, "1.234,50"},
        {"###,###,##0.00", 0.5, "0,50"},
        {"#,###,##0.00", 1e9, "1.000.000.000,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {",0.00", 999.999, "1.000,00"},
        {"##,###,##0.00", 12.3, "12,30"},
        // optional decimals
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        // zero patterns, amounts in cents, and values too long for the pattern
        {"000000000000000", 123456, "000000000123456"},
        {"000000000000000", 1234.56 * 100, "000000000123456"},
        {"000000000000000", 0.29 * 100, "000000000000029"},
        {"00", 7, "07"},
        {"00", 123, "123"},
        {"000000000000000", 1234567890123456789.0, "1234567890123460000"},
        // literal text around the digits
        {"R$ #,##0.00", 5, "R$ 5,00"},
        {"0.00' %'", 12.5, "12,50 %"},
        // sections: the negative one writes the value without its sign
        {"#,0.00;(#,0.00)", -1234.5, "(1.234,50)"},
        {"#,0.00;(#,0.00)", 1234.5, "1.234,50"},
        {"#,0.00;(#,0.00)", -0.001, "0,00"},
        {"#,0.00;-#,0.00", -2.5, "-2,50"},
        {"0.00;;'zero'", 0, "zero"},
        {"0.00;", -1, "-1,00"},
        {"0.00' ;'", 1, "1,00 ;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

TEST(RoundTo, RoundsTheWayFormatFloatDoes) {
    EXPECT_DOUBLE_EQ(RoundTo(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(RoundTo(-0.005, 2), -0.01);
    EXPECT_DOUBLE_EQ(RoundTo(1234.56 * 100, 0), 123456);
    EXPECT_DOUBLE_EQ(RoundTo(0.004, 2), 0);
}

// Amounts in cents near whole numbers and halves, small and large, agree
// with the text FormatFloat writes of them.
TEST(RoundTo, AgreesWithFormatFloatOnAmountsInCents) {
    for (const double scale : {1.0, 1e6, 1e10}) {
        for (int n = -3000; n <= 3000; ++n) {
            for (const double amount : {n / 100.0 * scale, (n + 0.005) / 100.0 * scale, n / 1000.0 * scale}) {
                const double cents = amount * 100;
                if (std::fabs(cents) >= 1e15) continue;
                ASSERT_EQ(RoundTo(cents, 0), FormatFloat(QStringLiteral("0"), cents).toDouble()) << amount;
            }
        }
    }
    for (const double cents : {99999999999999.5, 999999999999999.0, 100.49999999999999, -250.5000000000001})
        EXPECT_EQ(RoundTo(cents, 0), FormatFloat(QStringLiteral("0"), cents).toDouble()) << cents;
}

TEST(FloatToStr, GivesTheShortestTextOfFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1234,5"}, {0.1 + 0.2, "0,3"},       {-2, "-2"},
        {0, "0"},           {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},     {1e20, "1E20"},           {0.0001, "0,0001"},
        {0.000015, "1,5E-5"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(FloatToStr(value), QString::fromUtf8(expected)) << value;
}

TEST(StrToFloat, ReadsTheDecimalCommaAndRejectsTheRest) {
    EXPECT_DOUBLE_EQ(StrToFloat("1234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -3,25 "), -3.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1E3"), 1000);
    EXPECT_DOUBLE_EQ(StrToFloat("+7"), 7);
    // Plain digits, with leading zeros, past 15 digits and from the middle of a text.
    EXPECT_EQ(StrToFloat("000000000012345"), 12345);
    EXPECT_EQ(StrToFloat("999999999999999"), 999999999999999.0);
    EXPECT_EQ(StrToFloat("12345678901234567"), 12345678901234568.0);
    EXPECT_EQ(StrToFloat(QStringView(u"x0042y").mid(1, 4)), 42);
    for (const char* bad : {"1.234,5", "1.5", "abc", "", "1,2,3", "1e", "12a", "-"})
        EXPECT_THROW(StrToFloat(QString::fromUtf8(bad)), EConvertError) << bad;
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", -1), -1);
    try {
        StrToFloat("abc");
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("'abc'"));
    }
}

// A character just outside the range is found wherever it stands, in the
// characters taken eight at a time or in those after them.
// What a clerk types as the forms show figures, and what is no such figure.
TEST(NumberAsShown, ReadsFiguresAsShownAndRefusesTheRest) {
    const struct {
        const char* typed;
        bool read;
        double value;
    } cases[] = {
        {"1.500,00", true, 1500},     {"1500,00", true, 1500},   {"1500", true, 1500},
        {"R$ 1.500,00", true, 1500},  {"R$1500,5", true, 1500.5}, {" 1500,5 ", true, 1500.5},
        {"1.234.567,89", true, 1234567.89}, {"-30", true, -30}, {"-R$ 0,50", true, -0.5},
        {"10,555", true, 10.555},     {"0", true, 0},             {"0,00", true, 0},
        {"100.00", false, 0},         {"1.50", false, 0},         {"1500.", false, 0},
        {"1e3", false, 0},            {"1E15", false, 0},         {"abc", false, 0},
        {"12a", false, 0},            {"1,500,00", false, 0},     {"1500,", false, 0},
        {"--5", false, 0},            {"", false, 0},             {"R$", false, 0},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(NumberAsShown(QString::fromUtf8(c.typed), value), c.read) << c.typed;
        if (c.read) EXPECT_DOUBLE_EQ(value, c.value) << c.typed;
    }
}

TEST(AllInRange, FindsACharacterOutsideAtAnyPlace) {
    EXPECT_TRUE(AllInRange(u"", u'0', u'9'));
    for (const qsizetype tamanho : {1, 7, 8, 9, 16, 23}) {
        const QString digitos(tamanho, u'5');
        EXPECT_TRUE(AllInRange(digitos, u'0', u'9')) << tamanho;
        EXPECT_TRUE(AllInRange(QString(tamanho, u'0'), u'0', u'0')) << tamanho;
        for (qsizetype at = 0; at < tamanho; ++at)
            for (const char16_t fora : {u'/', u':', u'\0', u'\x80', u'\xFF30', u'\xFFFF'}) {
                QString texto = digitos;
                texto[at] = QChar(fora);
                EXPECT_FALSE(AllInRange(texto, u'0', u'9')) << tamanho << " " << at << " " << int(fora);
            }
    }
    EXPECT_TRUE(AllInRange(u" ~!Az09", u' ', u'~'));
    EXPECT_FALSE(AllInRange(u"abcdefgh\x7F", u' ', u'~'));
}

TEST(StrToInt, ReadsSignedIntegersWithinRange) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -7 "), -7);
    EXPECT_EQ(StrToInt("+3"), 3);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
    for (const char* bad : {"4,2", "", "x", "2147483648", "--1", "+", "1 2"})
        EXPECT_THROW(StrToInt(QString::fromUtf8(bad)), EConvertError) << bad;
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", 9), 9);
}

}  // namespace
