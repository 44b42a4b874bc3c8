/*
 * Evaluates SQL expressions against the Oracle-like functions that RegisterOracleFunctions adds to
 * a SQLite connection, and compares what comes back with what is expected. Each test gets its own
 * in-memory database; Select turns the first column of the first row, or the failure message, into
 * an Outcome, and ExpectAll does so for a table of expressions. Dates enter expressions as plain
 * REAL numbers through With and are expected back the same way through Real(At(...)). The one
 * state that outlives a test's database is the clock, which TearDown puts back.
 */
#include "platform/db/sqlite/OracleFunctions.h"

#include "platform/core/DateTime.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// What "SELECT <expression>" gives: the storage class and the value, or the
// message the statement fails with.
struct Outcome {
    // Null is both the first kind and the default, so an Outcome that nothing fills in stands for
    // a SQL NULL. Error is the one kind that is no storage class.
    enum Kind { Null, Integer, Real, Text, Error } kind = Null;
    QString text;  // the text or the error message
    // The fields that kind does not use must stay at zero or empty, because equality looks at them
    // as well.
    qint64 integer = 0;
    double real = 0;

    // Comparing kind too makes the storage class part of each expectation: ROUND(2.5) must give
    // Real(3), and an INTEGER 3 would fail. Reals are compared exactly, without a tolerance,
    // though -0.0 and 0.0 count as equal.
    bool operator==(const Outcome&) const = default;
};

Outcome Null() { return {}; }
Outcome Int(qint64 value) { return {Outcome::Integer, {}, value, 0}; }
Outcome Real(double value) { return {Outcome::Real, {}, 0, value}; }
// Expected texts are UTF-8 literals, decoded as Select decodes the database's answer, so accented
// characters compare as characters.
Outcome Text(const char* utf8) { return {Outcome::Text, QString::fromUtf8(utf8), 0, 0}; }
Outcome Error(const char* message) { return {Outcome::Error, QString::fromUtf8(message), 0, 0}; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome; otherwise a failed comparison would print raw bytes.
void PrintTo(const Outcome& o, std::ostream* os) {
    switch (o.kind) {
    case Outcome::Null: *os << "NULL"; break;
    case Outcome::Integer: *os << "integer " << o.integer; break;
    // Seventeen significant digits tell any two different doubles apart, so two reals that failed
    // the exact comparison never print alike.
    case Outcome::Real: *os << "real " << QString::number(o.real, 'g', 17).toStdString(); break;
    case Outcome::Text: *os << "text '" << o.text.toStdString() << "'"; break;
    case Outcome::Error: *os << "error \"" << o.text.toStdString() << '"'; break;
    }
}

// The expression is the text that follows SELECT, so it may also carry its own FROM clause.
struct Case {
    QString expression;
    Outcome expected;
};

// Without a time this is midnight, a number with no fraction: At(2024, 12, 31) is 45657, and
// 13:05:09 on that day adds 47109/86400 of a day.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, 0));
}

// A date written into an expression as the REAL the database keeps.
QString With(const char* pattern, TDateTime date) { return QString::fromUtf8(pattern).arg(date, 0, 'g', 17); }

// GoogleTest builds a new fixture for every test, so no table, function or failed statement passes
// from one test to another.
class OracleFunctionsTest : public ::testing::Test {
protected:
    // SQLite keeps functions per connection, so they are registered again for each new one. A
    // failed ASSERT leaves SetUp at once, before the functions are registered, and GoogleTest then
    // skips the test body.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        RegisterOracleFunctions(db_);
    }

    // This runs after a failed test too, so a clock fixed by one test cannot reach the next.
    // sqlite3_close refuses while a statement is still open, which is why Select finalizes every
    // statement it prepares.
    void TearDown() override {
        sqlite3_close(db_);
        SetClock({});
    }

    // The parameters ?1, ?2... are bound as text, as the system binds them.
    Outcome Select(const QString& expression, const QStringList& parameters = {}) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = "SELECT " + expression.toUtf8();
        // A statement that does not compile leaves the pointer null, so this early return has
        // nothing to finalize.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return {Outcome::Error, QString::fromUtf8(sqlite3_errmsg(db_)), 0, 0};
        // SQLite counts parameters from 1 and the list from 0, hence i + 1 in the bind.
        for (int i = 0; i < parameters.size(); ++i) {
            const QByteArray value = parameters[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy; value is gone at the end of each
            // turn of the loop, before the statement runs. An empty string is bound as an empty
            // text, not as NULL, since its data pointer is not null.
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        Outcome outcome;
        // An error raised by a function while it computes shows up here, not at prepare. The
        // message is copied before the statement is finalized. A query that yields no row would
        // also end up as an Error.
        if (sqlite3_step(statement) != SQLITE_ROW) {
            outcome = {Outcome::Error, QString::fromUtf8(sqlite3_errmsg(db_)), 0, 0};
        } else {
            // The storage class is asked before any value is read, because SQLite's getters may
            // convert the value and the type is then no longer reliable.
            switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_INTEGER: outcome = Int(sqlite3_column_int64(statement, 0)); break;
            case SQLITE_FLOAT: outcome = Real(sqlite3_column_double(statement, 0)); break;
            // The outcome is already a NULL by default, so nothing is assigned.
            case SQLITE_NULL: break;
            // TEXT arrives here, and a BLOB would too. The byte count is passed along, so the text
            // does not end at an embedded zero byte.
            default:
                outcome = {Outcome::Text,
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                             sqlite3_column_bytes(statement, 0)),
                           0, 0};
            }
        }
        sqlite3_finalize(statement);
        return outcome;
    }

    // EXPECT rather than ASSERT lets the rest of the table run after a mismatch, and the
    // expression is printed because the failing line is the same for every case. The cases share
    // one connection, so a case that fails by design must leave it usable for the next.
    void ExpectAll(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Select(c.expression), c.expected) << c.expression.toStdString();
    }

    sqlite3* db_ = nullptr;
};

// A null search matches a null value in DECODE, unlike SQL's own equality, and zero is not null:
// NVL2(0, 'a', 'b') gives 'a'. After the value come pairs of search and result; a last argument
// without a partner is the default, and with no default the answer is NULL. In DECODE(12, 0, 99,
// 12) the pair (0, 99) does not match, so the final 12 is the default.
TEST_F(OracleFunctionsTest, NvlAndDecodeTakeTheEmptyTextAsNull) {
    // With a numeric first search the value is turned into a number, so '007' equals 7 and 'x' is
    // an error instead of a mismatch. With a text first search the value is compared as text, as
    // 7.5 with '7.5'.
    ExpectAll({
        {"NVL(NULL, 5)", Int(5)},
        {"NVL('', 'x')", Text("x")},
        {"NVL('a', 'x')", Text("a")},
        {"NVL(NULL, '')", Null()},
        {"NVL2('', 'a', 'b')", Text("b")},
        {"NVL2(0, 'a', 'b')", Text("a")},
        {"DECODE('M', 'M', 'Manual', 'Recebimento')", Text("Manual")},
        {"DECODE('R', 'M', 'Manual', 'Recebimento')", Text("Recebimento")},
        {"DECODE('R', 'M', 'Manual')", Null()},
        {"DECODE(NULL, 1, 'one', NULL, 'null', 'other')", Text("null")},
        {"DECODE('', NULL, 'null')", Text("null")},
        {"DECODE(1, NULL, 'null', 'other')", Text("other")},
        // the first search decides: numbers compare as numbers
        {"DECODE(0.0, 0, 'zero', 'other')", Text("zero")},
        {"DECODE('007', 7, 'seven')", Text("seven")},
        {"DECODE(7, '7', 'seven')", Text("seven")},
        {"DECODE(7.5, '7.5', 'text')", Text("text")},
        {"DECODE(12, 0, 99, 12)", Int(12)},
        {"DECODE('x', 0, 'zero')", Error("ORA-01722: invalid number")},
        {"DECODE(1, 2)", Error("ORA-00938: not enough arguments for function")},
    });
}

// Rounding follows the decimal digits as written, not the binary value: 1.005 is stored slightly
// below 1.005 and still gives 1.01. Likewise 0.29 * 100 is 28.999999999999996 as a double, yet
// TRUNC gives 29. An INTEGER stays an INTEGER and a REAL stays a REAL, even when the result is
// whole.
TEST_F(OracleFunctionsTest, RoundGoesHalfAwayFromZeroAndTruncTowardsIt) {
    // A date is a day number with the time as its fraction, so TRUNC without a mask gives midnight
    // of the same day.
    const TDateTime afternoon = At(2024, 12, 31, 13, 5, 9);
    // A negative count of places works left of the point: 125 at -1 becomes 130, and 1299.9 at -5
    // becomes 0. The count itself is cut to a whole number, so 2.9 means 2 and 1234.5678 gives
    // 1234.57, not 1234.568.
    ExpectAll({
        {"ROUND(2.5)", Real(3)},
        {"ROUND(-2.5)", Real(-3)},
        {"ROUND(1.005, 2)", Real(1.01)},
        {"ROUND(2.675, 2)", Real(2.68)},
        {"ROUND(-0.004, 2)", Real(0)},
        {"ROUND(125, -1)", Int(130)},
        {"ROUND(7, 2)", Int(7)},
        {"ROUND(1234.5678, 2.9)", Real(1234.57)},
        {"ROUND('2.5')", Real(3)},
        {"ROUND(2.5, NULL)", Null()},
        {"ROUND('x')", Error("ORA-01722: invalid number")},
        {"TRUNC(2.999, 2)", Real(2.99)},
        {"TRUNC(-2.5)", Real(-2)},
        {"TRUNC(0.29 * 100)", Real(29)},
        {"TRUNC(1299, -2)", Int(1200)},
        {"TRUNC(1299.9, -2)", Real(1200)},
        {"TRUNC(-1299.9, -5)", Real(0)},
        {"TRUNC(NULL)", Null()},
        {With("TRUNC(%1)", afternoon), Real(At(2024, 12, 31))},
        {With("TRUNC(%1, 'MM')", afternoon), Error("TRUNC: unsupported format 'MM'")},
    });
}

// Whole numbers come back as 64-bit INTEGER, since a double is exact only up to about 16 digits
// and would change 123456789012345678. Leading zeros do not count towards the size, while twenty
// nines are too large for 64 bits and become REAL.
TEST_F(OracleFunctionsTest, ToNumberKeepsWholeNumbersExact) {
    // The decimal sign is the point, so '1,5' is refused. With a mask, the text may not have more
    // digits than places on either side: '1234' is too long for '999', '1.234' has a decimal too
    // many for '9.99', and '1.5' finds no decimals in '99'.
    ExpectAll({
        {"TO_NUMBER('123')", Int(123)},
        {"TO_NUMBER('+12')", Int(12)},
        {"TO_NUMBER('000000000000012345')", Int(12345)},
        {"TO_NUMBER('123456789012345678')", Int(123456789012345678)},
        {"TO_NUMBER('99999999999999999999')", Real(1e20)},
        {"TO_NUMBER(' 12.50 ')", Real(12.5)},
        {"TO_NUMBER('-.5')", Real(-0.5)},
        {"TO_NUMBER('+1e3')", Real(1000)},
        {"TO_NUMBER(7)", Int(7)},
        {"TO_NUMBER('')", Null()},
        {"TO_NUMBER(NULL)", Null()},
        {"TO_NUMBER('1,5')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('1.2.3')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('-')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('12a')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('1e')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('123.45', '999.99')", Real(123.45)},
        {"TO_NUMBER('-12', 'FM0000')", Int(-12)},
        {"TO_NUMBER('1234', '999')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('1.234', '9.99')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('1.5', '99')", Error("ORA-01722: invalid number")},
        {"TO_NUMBER('1', 'X9')", Error("TO_NUMBER: unsupported format 'X9'")},
    });
}

// Without FM the width is fixed at one column per mask character plus one for the sign, so '9999'
// writes 42 as three blanks and two digits. A number that does not fit fills that width with #:
// 99.996 rounds to 100.00, too wide for '99.99', and gives six of them.
TEST_F(OracleFunctionsTest, ToCharWritesNumberMasksAsOracleDoes) {
    // From the first 0 in the mask on, each integer place is written: '9099' turns 5 into 005,
    // after one blank for the 9 and one for the sign. After the point, FM drops trailing zeros
    // only in 9 places: 'FM999.009' gives 123.00 for 123 but 123.456 in full. The point itself
    // stays, as in '13.'. A value that rounds to zero loses its minus, as -0.4 does under '9999'.
    ExpectAll({
        // a blank for the sign of a positive number, unless FM
        {"TO_CHAR(5, '09')", Text(" 05")},
        {"TO_CHAR(-5, '09')", Text("-05")},
        {"TO_CHAR(0, '09')", Text(" 00")},
        {"TO_CHAR(7.5, '09')", Text(" 08")},
        {"TO_CHAR(5, 'fm09')", Text("05")},
        {"TO_CHAR(123, '09')", Text("###")},
        {"TO_CHAR(123, 'FM999999999999000000000000000000')", Text("000000000000000123")},
        {"TO_CHAR(1111111101111222207, 'FM999999999999000000000000000000')", Text("1111111101111222207")},
        {"TO_CHAR(42, '9999')", Text("   42")},
        {"TO_CHAR(0, '9999')", Text("    0")},
        {"TO_CHAR(5, '9099')", Text("  005")},
        // a zero integer part is written only by a '0' place or with no decimals
        {"TO_CHAR(0, '99.99')", Text("   .00")},
        {"TO_CHAR(0, '90.99')", Text("  0.00")},
        {"TO_CHAR(-0.2, '99.99')", Text("  -.20")},
        {"TO_CHAR(2.345, '999.99')", Text("   2.35")},
        {"TO_CHAR(-2.345, '999.99')", Text("  -2.35")},
        {"TO_CHAR(-0.4, '9999')", Text("    0")},
        {"TO_CHAR(99.996, '99.99')", Text("######")},
        {"TO_CHAR(13, 'FM99.99')", Text("13.")},
        {"TO_CHAR(0.1, 'FM99.99')", Text(".1")},
        {"TO_CHAR(0.25, 'FM90.99')", Text("0.25")},
        {"TO_CHAR(123, 'FM999.009')", Text("123.00")},
        {"TO_CHAR(123.456, 'FM999.009')", Text("123.456")},
        {"TO_CHAR('12', '999')", Text("  12")},
        {"TO_CHAR('x', '999')", Error("ORA-01722: invalid number")},
        {"TO_CHAR(5, NULL)", Null()},
        {"TO_CHAR(1234, '9G999')", Error("TO_CHAR: unsupported format '9G999'")},
        {"TO_CHAR(1234, '9,999')", Error("TO_CHAR: unsupported format '9,999'")},
        {"'(' || TO_CHAR(5, '09') || ') ' || 'ACME'", Text("( 05) ACME")},
    });
}

// The zero before the point is dropped, a whole REAL shows no decimals, and binary noise is not
// written: 0.1 + 0.2 is 0.30000000000000004 as a double and comes out as '.3'. 1e20 is written out
// in full, without an exponent. LENGTH(0.5) is 2 because the text it measures is '.5'.
TEST_F(OracleFunctionsTest, ToCharWithoutMaskWritesNumbersAsOracleDoes) {
    ExpectAll({
        {"TO_CHAR(0.5)", Text(".5")},
        {"TO_CHAR(-0.5)", Text("-.5")},
        {"TO_CHAR(1234.5)", Text("1234.5")},
        {"TO_CHAR(12.0)", Text("12")},
        {"TO_CHAR(0.0)", Text("0")},
        {"TO_CHAR(-7)", Text("-7")},
        {"TO_CHAR(0.1 + 0.2)", Text(".3")},
        {"TO_CHAR(1e20)", Text("100000000000000000000")},
        {"TO_CHAR(1e100)", Error("TO_CHAR: unsupported number 1e+100")},
        {"TO_CHAR('abc')", Text("abc")},
        {"TO_CHAR('')", Null()},
        // text functions read numbers the same way
        {"LENGTH(0.5)", Int(2)},
        {"SUBSTR(12345.0, 2, 2)", Text("23")},
    });
}

// Masks are read without regard to case, and quoted parts are copied as they stand. A mask with an
// element that is not supported fails as a whole, naming the mask, rather than giving a partly
// filled text.
TEST_F(OracleFunctionsTest, ToCharWritesDateMasks) {
    const TDateTime tuesday = At(2024, 12, 31, 13, 5, 9);
    // A text argument is never read as a date: '31/12/2024' fails as a number, while '45657' is a
    // number and so fails on the date mask, although the REAL 45657 would be that very day.
    // 29/12/1899 lies before day zero, so its number is negative. 1e9 days lead past the year
    // 9999.
    ExpectAll({
        {With("TO_CHAR(%1, 'DD/MM/YYYY')", tuesday), Text("31/12/2024")},
        {With("TO_CHAR(%1, 'dd/mm/yyyy')", tuesday), Text("31/12/2024")},
        {With("TO_CHAR(%1, 'DDMMYYYY')", tuesday), Text("31122024")},
        {With("TO_CHAR(%1, 'YYYYMMDD')", tuesday), Text("20241231")},
        {With("TO_CHAR(%1, 'HH24:MI:SS')", tuesday), Text("13:05:09")},
        {With("TO_CHAR(%1, 'HH24MISS')", tuesday), Text("130509")},
        {With("TO_CHAR(%1, 'HH24MI')", tuesday), Text("1305")},
        {With("TO_CHAR(%1, 'DD')", tuesday), Text("31")},
        {With("TO_CHAR(%1, 'MM')", tuesday), Text("12")},
        {With("TO_CHAR(%1, 'YYYY')", tuesday), Text("2024")},
        {With("TO_CHAR(%1, '\"Dia\" DD')", tuesday), Text("Dia 31")},
        // the week starts on Sunday
        {With("TO_CHAR(%1, 'D')", tuesday), Text("3")},
        {With("TO_CHAR(%1, 'D')", At(2024, 12, 29)), Text("1")},
        {With("TO_CHAR(%1, 'D')", At(2025, 1, 4)), Text("7")},
        {With("TO_CHAR(%1, 'YYYY')", At(999, 1, 5)), Text("0999")},
        {With("TO_CHAR(%1, 'DD/MM/YYYY')", At(1899, 12, 29, 6)), Text("29/12/1899")},
        {With("TO_CHAR(%1, 'HH')", tuesday), Error("TO_CHAR: unsupported format 'HH'")},
        {With("TO_CHAR(%1, 'DD-MON-YYYY')", tuesday), Error("TO_CHAR: unsupported format 'DD-MON-YYYY'")},
        {"TO_CHAR(NULL, 'DD/MM/YYYY')", Null()},
        {"TO_CHAR('31/12/2024', 'DD/MM/YYYY')", Error("ORA-01722: invalid number")},
        {"TO_CHAR('45657', 'DD/MM/YYYY')", Error("ORA-01481: invalid number format model")},
        {"TO_CHAR(1e9, 'YYYY')",
         Error("ORA-01841: (full) year must be between -4713 and +9999, and not be 0")},
    });
}

// Without a mask the text is read as day, month, year. Punctuation may differ from the mask, as
// '-' for '/', a field may have fewer digits, and time fields missing at the end give midnight; a
// letter in place of a separator is refused.
TEST_F(OracleFunctionsTest, ToDateReadsTheMaskOrTheSessionFormat) {
    const Outcome newYearsEve = Real(At(2024, 12, 31));
    // The kind of error depends on what is wrong: day 32 fits no month, day 31 only fails for
    // February, and '1/2/24x' reads 24 as the year and then has an x left over. 'DDDD' counts as
    // DD written twice. A number such as 20241231 is read through its digits.
    ExpectAll({
        {"TO_DATE('31/12/2024')", newYearsEve},
        {"TO_DATE(' 31/12/2024 ')", newYearsEve},
        {"TO_DATE('31-12-2024')", newYearsEve},
        {"TO_DATE('20241231', 'YYYYMMDD')", newYearsEve},
        {"TO_DATE(20241231, 'YYYYMMDD')", newYearsEve},
        {"TO_DATE('31122024', 'ddmmyyyy')", newYearsEve},
        {"TO_DATE('31/12/2024', 'DD/MM/YYYY HH24:MI:SS')", newYearsEve},
        {"TO_DATE('31/12/2024 13:05:09', 'DD/MM/YYYY HH24:MI:SS')", Real(At(2024, 12, 31, 13, 5, 9))},
        {"TO_DATE('1/2/2024')", Real(At(2024, 2, 1))},
        {"TO_DATE('2024T12', 'YYYY\"T\"MM')", Real(At(2024, 12, 1))},
        {"TO_DATE('')", Null()},
        {"TO_DATE('31/12/2024', NULL)", Null()},
        {"TO_DATE('32/01/2024')", Error("ORA-01847: day of month must be between 1 and last day of month")},
        {"TO_DATE('00/01/2024')", Error("ORA-01847: day of month must be between 1 and last day of month")},
        {"TO_DATE('31/02/2024')", Error("ORA-01839: date not valid for month specified")},
        {"TO_DATE('01/13/2024')", Error("ORA-01843: not a valid month")},
        {"TO_DATE('01/01/0000')", Error("ORA-01841: (full) year must be between -4713 and +9999, and not be 0")},
        {"TO_DATE('31/12/2024 24:00', 'DD/MM/YYYY HH24:MI')", Error("ORA-01850: hour must be between 0 and 23")},
        {"TO_DATE('1/2/24x')", Error("ORA-01830: date format picture ends before converting entire input string")},
        {"TO_DATE('ab/01/2024')",
         Error("ORA-01858: a non-numeric character was found where a numeric was expected")},
        {"TO_DATE('31x12x2024')", Error("ORA-01861: literal does not match format string")},
        {"TO_DATE('2024-12', 'YYYY\"T\"MM')", Error("ORA-01861: literal does not match format string")},
        {"TO_DATE('01022024', 'DDMMYYYY HH')", Error("TO_DATE: unsupported format 'DDMMYYYY HH'")},
        {"TO_DATE('3', 'D')", Error("TO_DATE: unsupported format 'D'")},
        {"TO_DATE('0101', 'DDDD')", Error("ORA-01810: format code appears twice")},
    });
}

TEST_F(OracleFunctionsTest, FieldsAMaskLeavesOutComeFromTheClock) {
    // A fixed clock keeps the results from depending on the day the test runs. Year and month come
    // from it, but a missing day is the 1st and a missing time is midnight: '2023' gives 1 June
    // 2023, not the 15th at 10:30.
    SetClock([] { return At(2024, 6, 15, 10, 30, 0); });
    ExpectAll({
        {"TO_DATE('20', 'DD')", Real(At(2024, 6, 20))},
        {"TO_DATE('2023', 'YYYY')", Real(At(2023, 6, 1))},
        {"TO_DATE('08:15', 'HH24:MI')", Real(At(2024, 6, 1, 8, 15))},
    });
}

// Position 0 means 1, and a negative one counts from the end, so -3 with length 2 takes 'de' from
// 'abcdef'. Fractions are cut: 1.9 and 2.9 act as 1 and 2. A start beyond either end gives NULL
// and is not moved to the nearest character, and so does a length below 1.
TEST_F(OracleFunctionsTest, SubstrCountsPositionsAsOracleDoes) {
    ExpectAll({
        {"SUBSTR('abcdef', 1, 3)", Text("abc")},
        {"SUBSTR('abcdef', 0, 3)", Text("abc")},
        {"SUBSTR('abcdef', 3)", Text("cdef")},
        {"SUBSTR('abcdef', -2)", Text("ef")},
        {"SUBSTR('abcdef', -3, 2)", Text("de")},
        {"SUBSTR('abcdef', 5, 100)", Text("ef")},
        {"SUBSTR('abcdef', 1.9, 2.9)", Text("ab")},
        {"SUBSTR('ação', 2, 2)", Text("çã")},
        {"SUBSTR('abcdef', 7)", Null()},
        {"SUBSTR('abcdef', -7)", Null()},
        {"SUBSTR('abcdef', 2, 0)", Null()},
        {"SUBSTR('abcdef', 2, -1)", Null()},
        {"SUBSTR('', 1)", Null()},
        {"SUBSTR('abc', NULL)", Null()},
        {"SUBSTR('abc', 'x')", Error("ORA-01722: invalid number")},
    });
}

// The length is that of the whole result, so padding 'ab' to 5 needs three characters and takes
// 'xyx' from the filler 'xy'. Text that is too long loses its right end in LPAD as well as in
// RPAD. The second argument of a trim is a set of characters, not a word: RTRIM('xyabyx', 'xy')
// also removes the final 'yx'. A result with nothing left is NULL.
TEST_F(OracleFunctionsTest, PadAndTrimCutAndFillAsOracleDoes) {
    ExpectAll({
        {"LPAD('7', 3, '0')", Text("007")},
        {"LPAD(7, 3, 0)", Text("007")},
        {"LPAD('ab', 5, 'xy')", Text("xyxab")},
        {"RPAD('ab', 5, 'xy')", Text("abxyx")},
        {"LPAD('ab', 4)", Text("  ab")},
        {"RPAD('ab', 4)", Text("ab  ")},
        {"LPAD('abcdef', 3)", Text("abc")},
        {"RPAD('abcdef', 3)", Text("abc")},
        {"LPAD('ab', 0)", Null()},
        {"LPAD('ab', 4, '')", Null()},
        {"RPAD(NULL, 4, '0')", Null()},
        {"TRIM('  a b  ')", Text("a b")},
        {"TRIM('   ')", Null()},
        {"LTRIM('  ab  ')", Text("ab  ")},
        {"RTRIM('  ab  ')", Text("  ab")},
        {"LTRIM('0012030', '0')", Text("12030")},
        {"RTRIM('xyabyx', 'xy')", Text("xyab")},
        {"LTRIM('000', '0')", Null()},
    });
}

// The answer counts from the start of the text even when the search runs backwards: -3 in 'abcabc'
// begins at the fourth character and finds the b at 2. Occurrences may overlap, so the second 'aa'
// in 'aaa' is at 2. A start of 0 or beyond the text gives 0, but an occurrence of 0 is an error.
TEST_F(OracleFunctionsTest, InstrSearchesForwardsAndBackwards) {
    ExpectAll({
        {"INSTR('abcabc', 'b')", Int(2)},
        {"INSTR('abcabc', 'b', 3)", Int(5)},
        {"INSTR('abcabc', 'b', 1, 2)", Int(5)},
        {"INSTR('abcabc', 'b', 1, 3)", Int(0)},
        {"INSTR('aaa', 'aa', 1, 2)", Int(2)},
        {"INSTR('abcabc', 'b', -1)", Int(5)},
        {"INSTR('abcabc', 'b', -3)", Int(2)},
        {"INSTR('abcabc', 'b', -1, 2)", Int(2)},
        {"INSTR('abcabc', 'bc', -1)", Int(5)},
        {"INSTR('abcabc', 'b', -7)", Int(0)},
        {"INSTR('abcabc', 'b', 9)", Int(0)},
        {"INSTR('abcabc', 'z')", Int(0)},
        {"INSTR('abcabc', 'b', 0)", Int(0)},
        {"INSTR('abc', '')", Null()},
        {"INSTR('abc', 'b', 1, 0)", Error("ORA-01428: argument '0' is out of range")},
    });
}

// REPLACE without a replacement, or with an empty one, deletes what it finds, and a text emptied
// that way is NULL. A null search changes nothing and returns the text as it was.
TEST_F(OracleFunctionsTest, CaseLengthAndReplaceFollowOracle) {
    ExpectAll({
        {"UPPER('ação é útil')", Text("AÇÃO É ÚTIL")},
        {"LOWER('ÁRVORE ÇÕES')", Text("árvore ções")},
        {"UPPER('')", Null()},
        {"LENGTH('ação')", Int(4)},
        {"LENGTH('')", Null()},
        {"LENGTH(NULL)", Null()},
        {"REPLACE('01.234-567/0001', '-')", Text("01.234567/0001")},
        {"REPLACE(REPLACE('12.345-678', '.', ''), '-', '')", Text("12345678")},
        {"REPLACE('a-b', '-', '+')", Text("a+b")},
        {"REPLACE('abc', NULL, 'x')", Text("abc")},
        {"REPLACE('-', '-')", Null()},
        {"REPLACE(NULL, 'a', 'b')", Null()},
    });
}

// The dialect folds REPLACE(REPLACE(x, a, b), c, d) into one call of
// pairs: it gives what the nested calls give, however the pairs meet.
TEST_F(OracleFunctionsTest, AChainOfReplacePairsGivesWhatTheNestedCallsGive) {
    // The texts here are SQL source with their own quotes, so a chain can also hold NULL or a bare
    // number.
    struct Chain {
        const char* text;
        std::vector<std::pair<const char*, const char*>> pairs;  // a null replacement is left out
        Outcome expected;
    };
    // Pairs have to apply one after another, each to the result of the one before. For 'ab', a to
    // b gives 'bb', and only then can 'bb' to c give 'c'; a single pass over the first text would
    // never meet 'bb'. With 12345, 3 becomes '-' for '12-45', and '-' becomes 4.5 for '124.545'.
    const Chain chains[] = {
        {"'12.345.678/0001-90'", {{"'-'", "''"}, {"'.'", "''"}, {"'/'", "''"}}, Text("12345678000190")},
        {"'01.234-567'", {{"'-'", nullptr}, {"'.'", nullptr}}, Text("01234567")},
        {"NULL", {{"'a'", "'b'"}, {"'b'", "'c'"}}, Null()},
        {"''", {{"'a'", "'b'"}}, Null()},
        {"'abc'", {{"NULL", "'x'"}, {"''", "'y'"}, {"'b'", "NULL"}}, Text("ac")},
        {"'ab'", {{"'a'", "'b'"}, {"'bb'", "'c'"}}, Text("c")},         // a replacement makes the next search
        {"'aaaa'", {{"'aa'", "'a'"}, {"'aa'", "'b'"}}, Text("b")},      // overlapping searches
        {"'a.b'", {{"'.'", "'..'"}, {"'..'", "'.'"}}, Text("a.b")},     // a longer text, then shorter
        {"'--'", {{"'-'", "''"}, {"NULL", "'y'"}, {"'x'", "'y'"}}, Null()},  // empty midway
        {"'ação'", {{"'ç'", "'c'"}, {"'ã'", "'a'"}}, Text("acao")},
        {"12345", {{"3", "'-'"}, {"'-'", "4.5"}}, Text("124.545")},
    };
    for (const Chain& c : chains) {
        QString nested = QString::fromUtf8(c.text);
        QString folded = "ORACLE$REPLACE(" + nested;
        // Each turn wraps the nested form once more, which leaves the first pair innermost and so
        // applied first; the folded form lists the pairs in the same order.
        for (const auto& [search, replacement] : c.pairs) {
            // The folded call must keep its arguments in twos, so a missing replacement is written
            // there as NULL, while the nested call simply has two arguments.
            const QString pair = QString::fromUtf8(search) + ", " + QString::fromUtf8(replacement ? replacement : "NULL");
            nested = "REPLACE(" + nested + ", " + (replacement ? pair : QString::fromUtf8(search)) + ')';
            folded += ", " + pair;
        }
        folded += u')';
        // Both forms are held to the written expectation rather than to each other, so an error
        // they share is still noticed.
        EXPECT_EQ(Select(nested), c.expected) << nested.toStdString();
        EXPECT_EQ(Select(folded), c.expected) << folded.toStdString();
    }
}

// Positions and lengths count characters, not the bytes SQLite keeps them in.
TEST_F(OracleFunctionsTest, TextFunctionsCountCharactersOfMoreThanOneByte) {
    // In 'ação ação' the second ç is character 7 but byte 9, since ç and ã take two bytes each in
    // UTF-8. A position counted in bytes would be wrong here, and a cut made at one could split a
    // character.
    ExpectAll({
        {"SUBSTR('ãéíõ', -2)", Text("íõ")},
        {"SUBSTR('ãéíõ', 2, 1)", Text("é")},
        {"INSTR('ação ação', 'ç', 1, 2)", Int(7)},
        {"INSTR('ãbãb', 'b', -1)", Int(4)},
        {"INSTR('ãbãb', 'ã', -2)", Int(3)},
        {"INSTR('ãbãb', 'ã', -2, 2)", Int(1)},
        {"LPAD('é', 4, 'çã')", Text("çãçé")},
        {"RPAD('ação', 2)", Text("aç")},
        {"RTRIM('açãoçç', 'ç')", Text("ação")},
        {"LTRIM('ããõb', 'õã')", Text("b")},
        {"REPLACE('ação', 'ç', 'c')", Text("acão")},
        {"UPPER('abc') || LOWER('ÁB')", Text("ABCáb")},
        {"LENGTH(12345) || '-' || 1.5", Text("5-1.5")},
    });
}

// Texts past eight bytes, with characters of more than one byte before, across
// and after the eighth byte.
TEST_F(OracleFunctionsTest, LongTextsCountCharactersWhereverTheyStart) {
    // In '1234567ção' the ç takes the eighth and ninth bytes, so it lies across the boundary, yet
    // the length is 10. 'ação de cobrança' has 16 characters in 19 bytes.
    ExpectAll({
        {"LENGTH('1234567890123456')", Int(16)},
        {"LENGTH('ação de cobrança')", Int(16)},
        {"LENGTH('1234567ção')", Int(10)},
        {"SUBSTR('abcdefghijãklmn', 11, 3)", Text("ãkl")},
        {"SUBSTR('abcdefghijklmnopãq', 17)", Text("ãq")},
        {"SUBSTR('abcdefghijklmnop', 9, 20)", Text("ijklmnop")},
        {"SUBSTR('ãbcdefghijklmnop', 10, 2)", Text("jk")},
        {"SUBSTR('ação de cobrança', -8)", Text("cobrança")},
        {"SUBSTR('abcdefghijklmnop', 17)", Null()},
        {"RPAD('12345678901ã', 14, '0')", Text("12345678901ã00")},
        {"LPAD('abcdefghiçjk', 10)", Text("abcdefghiç")},
        {"INSTR('abcdefghijklãmnoã', 'ã', 1, 2)", Int(17)},
    });
}

TEST_F(OracleFunctionsTest, AsciiTrimSetsLeaveLongerCharactersWhole) {
    // In UTF-8 ç and ã begin with the same byte, so a trim that compared bytes would take half of
    // the ã from 'ãb' when asked to remove ç. No byte of a longer character equals an ASCII one,
    // so sets such as 'xy' cannot match inside ã.
    ExpectAll({
        {"TRIM('  ação  ')", Text("ação")},
        {"LTRIM('xxãx', 'x')", Text("ãx")},
        {"RTRIM('ãyxy', 'xy')", Text("ã")},
        {"RTRIM('ããã', 'x')", Text("ããã")},
        {"LTRIM('çç', 'ç')", Null()},
        {"LTRIM('ãb', 'ç')", Text("ãb")},
    });
}

// A constant mask is read once for all the rows; a mask from a column, for each.
TEST_F(OracleFunctionsTest, ToCharMasksHoldRowByRow) {
    // One arg call fills every %1, so the three rows hold 30 and 31 December 2026 and 1 January
    // 2027.
    const QString rows = With("(SELECT %1 d, 'DD/MM' m UNION ALL SELECT %1 + 1, 'YYYY' UNION ALL SELECT %1 + 2, 'DD')",
                              At(2026, 12, 30));
    EXPECT_EQ(Select("group_concat(TO_CHAR(d, 'DDMMYYYY'), ',') FROM " + rows), Text("30122026,31122026,01012027"));
    // Here each row has its own mask, and a mask kept from the row before would show: the rows
    // give day and month, then the year alone, then the day alone.
    EXPECT_EQ(Select("group_concat(TO_CHAR(d, m), ',') FROM " + rows), Text("30/12,2026,01"));
}

// The control number of the bank's payment file: 18-digit figures summed and
// multiplied in the database, to be written back digit for digit.
TEST_F(OracleFunctionsTest, TextFiguresAddAndMultiplyExactly) {
    // The figures are bound as text, so TO_NUMBER has to produce integers for the sum and the
    // product to stay exact.
    const QString sql = QStringLiteral(
        "to_char((To_number(?1) + To_number(?2)) * To_number(?3), 'FM999999999999000000000000000000') retorno");
    // 123456789012345678 + 12345 is 123456789012358023, and nine times that is
    // 1111111101111222207. This still fits in 64 bits but has 19 digits, more than a double can
    // hold exactly.
    EXPECT_EQ(Select(sql, {"123456789012345678", "0000000012345", "9"}), Text("1111111101111222207"));
    EXPECT_EQ(Select(sql, {"000000000000000000", "0000000012345", "1"}), Text("000000000000012345"));
    // The eighteen 0 places of the mask write a zero in full, even with FM.
    EXPECT_EQ(Select(sql, {"000000000000000000", "0000000012345", "0"}), Text("000000000000000000"));
    // An empty figure becomes NULL, which the addition and multiplication carry through to the
    // result.
    EXPECT_EQ(Select(sql, {"", "0000000012345", "1"}), Null());
}

}  // namespace
