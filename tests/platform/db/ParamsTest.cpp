/*
 * Checks the path of a named parameter without any database: ParseSqlParams replaces the :names in
 * a statement by numbered ?n marks and lists the names, and TParams keeps a typed value under each
 * name. Name matching ignores case throughout, and it is tested both on its own through SameName
 * and through the lookups in TParams.
 */
#include "platform/core/Exceptions.h"
#include "platform/db/Params.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Names are alike as Qt's case-insensitive compare finds them, however
// their letters are written.
TEST(SameName, AgreesWithQtsCompareWithoutCase) {
    // Pairs such as '@' and '`', '[' and '{', or '_' and U+007F differ by the same single bit as
    // an upper and a lower case letter, so a shortcut that ignores that bit would wrongly match
    // them. U+212A, the Kelvin sign, does fold to k.
    const char16_t* pairs[][2] = {
        {u"Data_Base", u"data_base"}, {u"sequencial", u"SEQUENCIAL"}, {u"codigo", u"codigo_1"},
        {u"a_b", u"A\u007Fb"},        {u"@", u"`"},                   {u"[", u"{"},
        {u"Ação", u"AÇÃO"},           {u"ação", u"acao"},             {u"k", u"\u212A"},
        {u"", u""},                   {u"x1", u"X1"},                 {u"x1", u"X2"},
    };
    for (const auto& [a, b] : pairs) {
        const QString x = QString::fromUtf16(a), y = QString::fromUtf16(b);
        EXPECT_EQ(SameName(x, y), x.compare(y, Qt::CaseInsensitive) == 0) << x.toStdString() << " " << y.toStdString();
    }
}

TEST(ParseSqlParams, NumbersParametersByFirstOccurrence) {
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // A name met again in another case takes the number it already has, and the list keeps the
    // first spelling: :a, :B, :A become ?1, ?2, ?1. Quoted text and := are left alone and a double
    // colon becomes a single one, but a name inside a comment does count as a parameter.
    const Case cases[] = {
        {"select :a, :B, :A from dual", "select ?1, ?2, ?1 from dual", {"a", "B"}},
        {"where x = :1 and y = :Chave", "where x = ?1 and y = ?2", {"1", "Chave"}},
        {"a :: b", "a : b", {}},
        {"/* :c */ ::d /*x(R) ::e x(R)*/", "/* ?1 */ :d /*x(R) :e x(R)*/", {"c"}},
        {"':a' \"b:c\" :d", "':a' \"b:c\" ?1", {"d"}},
        {"to_char(d, 'HH24:MI:SS')", "to_char(d, 'HH24:MI:SS')", {}},
        {"begin x := 1; end;", "begin x := 1; end;", {}},
        {":OLD_codigo = :codigo", "?1 = ?2", {"OLD_codigo", "codigo"}},
    };
    for (const auto& c : cases) {
        const TParsedSql parsed = ParseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

TEST(TParams, ANameIsFoundWhateverTheEncodingItIsWrittenIn) {
    TParams params;
    for (const char* name : {"nome", "n", "Ação", "nomes"}) params.Add(QString::fromUtf8(name));
    // The view in the table below only points at these bytes, so they need a variable that lives
    // as long as the cases.
    const QByteArray latin1 = QStringLiteral("Ação").toLatin1();
    struct Case {
        QAnyStringView name;
        int found;  // -1 for none
    };
    const Case cases[] = {
        {"nome", 0},      {"n", 1},          {"nomes", 3},           {"nom", -1},
        {"nomesx", -1},   {"NOME", 0},       {u"nome", 0},           {u"no", -1},
        {"Ação", 2},      {"AÇÃO", 2},       {"Açã", -1},            {"Açãoo", -1},
        {u"ação", 2},     {QLatin1StringView(latin1), 2},           {QLatin1StringView("Ac"), -1},
    };
    for (const Case& c : cases) {
        const TParam* p = params.FindParam(c.name);
        // Subtracting the address of the first parameter turns the pointer found into an index.
        EXPECT_EQ(p ? int(p - &params[0]) : -1, c.found) << c.name.toString().toStdString();
    }
}

TEST(TParams, FindsByNameWithoutCaseAndCopiesValues) {
    TParams params;
    params.Add("Codigo");
    params.Add("data");
    params.ParamByName("CODIGO").SetAsInteger(7);
    // SetAsDate drops the time, so 46371.75 is kept as 46371.
    params.ParamByName("Data").SetAsDate(46371.75);
    EXPECT_EQ(params[0].AsInteger(), 7);
    EXPECT_DOUBLE_EQ(params[1].AsDateTime(), 46371);
    EXPECT_EQ(params[1].DataType, TFieldType::ftDate);
    EXPECT_THROW(params.ParamByName("outro"), EDatabaseError);

    TParams other;
    other.Add("data");
    other.Add("nome");
    // Values are matched by name, not by position: 'data' is second in params and first here,
    // while 'nome' has no counterpart and stays null.
    other.AssignValues(params);
    EXPECT_DOUBLE_EQ(other[0].AsFloat(), 46371);
    EXPECT_TRUE(other[1].IsNull());

    other[0].Clear();
    EXPECT_TRUE(other[0].IsNull());
    EXPECT_EQ(other[0].DataType, TFieldType::ftDate);  // a null keeps its type

    TParam p;
    p.SetValue(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    EXPECT_EQ(p.DataType, TFieldType::ftDateTime);
    EXPECT_DOUBLE_EQ(p.AsFloat(), 46371.5);
    // The decimal sign in text is the comma.
    p.SetAsString("12,5");
    EXPECT_DOUBLE_EQ(p.AsFloat(), 12.5);
}

}  // namespace
