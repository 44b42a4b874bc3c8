#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Made while the program starts, before any test runs.
const TDateTime DuringStartUp = EncodeDate(2026, 12, 15);

TEST(DateTime, CountsDaysFromTheEpochWithTheTimeAsFraction) {
    EXPECT_DOUBLE_EQ(DuringStartUp, 46371);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    const TDateTime value = ComposeDateTime(EncodeDate(2026, 12, 15), EncodeTime(23, 59, 59, 999));
    const TDateParts d = DecodeDate(value);
    const TTimeParts t = DecodeTime(value);
    EXPECT_EQ((std::array{d.year, d.month, d.day}), (std::array{2026, 12, 15}));
    EXPECT_EQ((std::array{t.hour, t.minute, t.second, t.millisecond}), (std::array{23, 59, 59, 999}));
    EXPECT_DOUBLE_EQ(DateOf(value), EncodeDate(2026, 12, 15));

    // before the epoch the fraction is still the time of the day
    EXPECT_EQ(DateTimeToStr(-1.25), "29/12/1899 06:00:00");
    // a fraction that rounds to the next millisecond of midnight is the next day
    EXPECT_EQ(DateTimeToStr(36526.99999999999), "02/01/2000");
}

TEST(DateTime, ConvertsToAndFromQtDates) {
    EXPECT_EQ(ToQDate(36526.75), QDate(2000, 1, 1));
    EXPECT_EQ(ToQTime(36526.75), QTime(18, 0));
    EXPECT_DOUBLE_EQ(FromQDate(QDate(2000, 1, 1)), 36526);
    EXPECT_DOUBLE_EQ(FromQDateTime(QDateTime(QDate(2000, 1, 1), QTime(6, 0))), 36526.25);
}

TEST(FormatDateTime, WritesTheMasksOfBankFilesAndScreens) {
    const TDateTime value = ComposeDateTime(EncodeDate(2026, 3, 5), EncodeTime(8, 7, 6, 45));
    const std::pair<const char*, const char*> cases[] = {
        {"ddmmyyyy", "05032026"},
        {"yyyymmdd", "20260305"},
        {"ddmmyy", "050326"},
        {"yymmdd", "260305"},
        {"d/m/yyyy", "5/3/2026"},
        {"hhmmss", "080706"},
        {"hh:mm", "08:07"},
        {"hh:nn:ss.zzz", "08:07:06.045"},
        {"dd/mm/yyyy 'às' hh:nn", "05/03/2026 às 08:07"},
    };
    for (const auto& [mask, expected] : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(mask), value), QString::fromUtf8(expected)) << mask;
    EXPECT_THROW(FormatDateTime("dddd", value), EConvertError);
    EXPECT_EQ(DateToStr(value), "05/03/2026");
    EXPECT_EQ(DateTimeToStr(value), "05/03/2026 08:07:06");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05/03/2026");
}

class StrToDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock([] { return EncodeDate(2026, 12, 15); });
    }
    void TearDown() override { SetClock({}); }
};

TEST_F(StrToDateTest, ReadsTheShortDateFormat) {
    EXPECT_DOUBLE_EQ(StrToDate("15/12/2026"), EncodeDate(2026, 12, 15));
    EXPECT_DOUBLE_EQ(StrToDate(" 1/2/2026 "), EncodeDate(2026, 2, 1));
    EXPECT_DOUBLE_EQ(StrToDateTime("15/12/2026 10:30"), EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("15/12/2026 10:30:15"), EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 15, 0));
    for (const char* bad : {"31/02/2026", "abc", "", "15-12-2026", "15/12", "15/12/2026/1", "1a/12/2026",
                            "15/12/2026 25:00"})
        EXPECT_THROW(StrToDateTime(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST_F(StrToDateTest, PlacesTwoDigitYearsInTheHundredYearsFromFiftyYearsAgo) {
    EXPECT_DOUBLE_EQ(StrToDate("01/01/76"), EncodeDate(1976, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDate("01/01/75"), EncodeDate(2075, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDate("01/01/00"), EncodeDate(2000, 1, 1));
}

TEST_F(StrToDateTest, TheClockCanBeReplaced) {
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 12, 15));
    SetClock({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

}  // namespace
