/*
 * Runs TQuery against a small table, from the SQL lines and parameters through opening and moving
 * over the rows to reading and editing fields. The rows are fetched on Open, and a TField then
 * reads whichever row is current, so references to fields are taken once and used while the query
 * moves. Other tests cover what happens to fields when a query is reopened, given other SQL or
 * destroyed, and how values and repeated texts survive in the stored rows. Editing needs
 * CachedUpdates, and the edits here stay in the query.
 */
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"

#include <cstring>
#include <limits>

namespace {

// Gives every test the same three people, so the expected counts and values below all refer to the
// rows made in the constructor.
class QueryTest : public HostDbTest {
protected:
    // 46371 is 15/12/2026 at midnight and 46371.5 the same day at noon. Row 2 lacks VALOR and row
    // 3 lacks NOME and NASCIMENTO, which gives the getters nulls of several types to read.
    QueryTest() {
        host->Exec(
            "CREATE TABLE TORVA.PESSOA (CODIGO NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10), VALOR NUMBER(15,2), "
            "NASCIMENTO DATE);"
            "INSERT INTO TORVA.PESSOA VALUES (1, 'Ana', 10.5, 46371), (2, 'Bruno', NULL, 46371.5), "
            "(3, NULL, 3, NULL);");
    }

    // The query comes back open on its first row, Ana.
    std::unique_ptr<TQuery> Pessoas() {
        auto q = Query({"SELECT codigo, nome, valor, nascimento", "  FROM torva.pessoa", " ORDER BY codigo"});
        q->Open();
        return q;
    }

    int Count(const QString& where = "1 = 1") {
        return Scalar("SELECT COUNT(*) FROM TORVA.PESSOA WHERE " + where).toInt();
    }
};

TEST_F(QueryTest, SqlTextIsAListOfLinesAndAChangeClosesAndReparses) {
    auto q = Query({"SELECT codigo FROM torva.pessoa", "WHERE codigo = :codigo"});
    q->ParamByName("CODIGO").SetAsInteger(2);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->SQL.IndexOf("WHERE codigo = :codigo"), 1);

    // The inserted comment pushes the WHERE line from index 1 to 2, which is the line deleted
    // next; the parameter goes with it.
    q->SQL.Insert(1, "/* filtro */");
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->Params().Count(), 1);
    EXPECT_EQ(q->ParamByName("codigo").AsInteger(), 2);  // the value survives the change
    q->SQL.Delete(2);
    EXPECT_EQ(q->Params().Count(), 0);
    // The two spellings make one parameter. With 2 as its value, rows 2 and 3 match.
    q->SQL.Add("WHERE codigo > :minimo OR codigo = :MINIMO");
    q->ParamByName("minimo").SetAsFloat(2);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->SQL.Text(), "SELECT codigo FROM torva.pessoa\n/* filtro */\nWHERE codigo > :minimo OR codigo = :MINIMO");
}

// Lines written in the code are met again and again, some of a length and
// an end alike: each is its own text however often and in whatever order.
TEST_F(QueryTest, LinesWrittenInTheCodeKeepTheirOwnText) {
    // The first two lines have the same length and the same ending, so telling lines apart by
    // those alone would mix them up.
    const char* const lines[] = {"SELECT codigo FROM torva.pessoa", "SELECT nome   FROM torva.pessoa", "",
                                 "WHERE nome = 'Conceição'", " ORDER BY codigo", "SELECT codigo FROM torva.pessoa"};
    TSqlLines sql;
    for (const char* line : lines) sql.Add(line);
    // Adding the lines again in reverse puts lines[i] at 11 - i as well as at i.
    for (int i = 5; i >= 0; --i) sql.Add(lines[i]);
    ASSERT_EQ(sql.Count(), 12);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sql[i], QString::fromUtf8(lines[i]));
        EXPECT_EQ(sql[11 - i], QString::fromUtf8(lines[i]));
    }
}

TEST_F(QueryTest, ParametersNamedInTheCodeAreFoundWithoutCaseOrFailNamed) {
    auto q = Query({"SELECT codigo FROM torva.pessoa WHERE codigo = :Ação OR codigo = :n"});
    q->ParamByName("AÇÃO").SetAsInteger(1);
    q->ParamByName(u"N").SetAsInteger(3);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Params().FindParam("outro"), nullptr);
    // The message is checked as well as the type, hence a try block; FAIL is reached only if
    // nothing was thrown.
    try {
        q->ParamByName("Ausência");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Parâmetro 'Ausência' não encontrado"));
    }
}

TEST_F(QueryTest, OpenFetchesEveryRowForNavigationAndBookmarks) {
    auto q = Pessoas();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    QStringList codes;
    for (q->First(); !q->Eof(); q->Next()) codes << q->FieldByName("Codigo").AsString();
    EXPECT_EQ(codes, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(q->FieldByName("codigo").AsInteger(), 3);  // Next at the end stays on the last row

    // After the loop the query stands on row 3, so Prior leads to row 2 and the bookmark is taken
    // there.
    q->Prior();
    const TBookmark second = q->GetBookmark();
    q->Last();
    EXPECT_TRUE(q->Eof());
    q->GotoBookmark(second);
    EXPECT_EQ(q->RecNo(), 2);

    EXPECT_TRUE(q->Locate("NOME", {"bruno"}, {.caseInsensitive = true}));
    EXPECT_EQ(q->FieldByName("CODIGO").AsInteger(), 2);
    // Several fields are separated by semicolons and matched with the values in the same order.
    EXPECT_TRUE(q->Locate("codigo;valor", {3, 3.0}));
    // A failed Locate leaves the current row where it was, which is why row 3 is still read below.
    EXPECT_FALSE(q->Locate("nome", {"Zé"}));
    EXPECT_EQ(q->FieldByName("CODIGO").AsInteger(), 3);
    EXPECT_THROW(q->FieldByName("nada"), EDatabaseError);

    // A query without rows is at both ends at once, yet its fields exist and read as empty.
    auto empty = Query({"SELECT * FROM torva.pessoa WHERE 1 = 0"});
    empty->Open();
    EXPECT_TRUE(empty->Eof() && empty->Bof() && empty->IsEmpty());
    EXPECT_EQ(empty->FieldByName("nome").AsString(), "");
}

TEST_F(QueryTest, FieldsAreFoundByNameWithoutCaseInEveryKindOfText) {
    auto q = Query({"SELECT 1 \"Ação\", 2 codigo, 3 codigo FROM dual"});
    q->Open();
    EXPECT_EQ(q->FieldByName("AÇÃO").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(u"ação").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("aÇão")).AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QLatin1String("Codigo")).AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("codigo_1").AsInteger(), 3);  // a repeated name is numbered
    // Case is ignored but accents are not.
    EXPECT_EQ(q->FindField("acao"), nullptr);
}

// The names asked last are known again by their bytes: a buffer that
// changed since, or the same bytes in another encoding, finds its own field.
TEST_F(QueryTest, ANameAskedAgainIsReadAsItStandsNow) {
    auto q = Query({"SELECT 1 abc, 2 xyz, 3 \"Ação\" FROM dual"});
    q->Open();
    // The buffer keeps its address while its content changes, so recognising a name by its pointer
    // alone would return the old field.
    char name[] = "abc";
    EXPECT_EQ(q->FieldByName(name).AsInteger(), 1);
    std::strcpy(name, "xyz");
    EXPECT_EQ(q->FieldByName(name).AsInteger(), 2);
    std::strcpy(name, "xyw");
    EXPECT_EQ(q->FindField(name), nullptr);
    // The same bytes name the field as UTF-8 but spell other characters as Latin-1, so the
    // encoding has to be part of what is remembered.
    const QByteArray utf8 = QByteArray("A\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(q->FieldByName(QUtf8StringView(utf8)).AsInteger(), 3);
    EXPECT_EQ(q->FindField(QLatin1StringView(utf8)), nullptr);  // "AÃ§Ã£o"
    EXPECT_EQ(q->FieldByName(QLatin1StringView("A\xE7\xE3o")).AsInteger(), 3);
    // Two names asked in turn, in a case other than the column's, must each keep leading to their
    // own field.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(q->FieldByName(i % 2 ? "ABC" : "xYz").AsInteger(), i % 2 ? 1 : 2) << i;
}

TEST_F(QueryTest, TypedGettersConvertAsThePlatformDoes) {
    auto q = Pessoas();
    // These references are taken once, and after each Next they read the new row.
    TField& nome = q->FieldByName("nome");
    TField& valor = q->FieldByName("valor");
    TField& nascimento = q->FieldByName("nascimento");
    // The declared type decides: NUMBER(5) reads as an integer, while NUMBER(15,2) has decimals
    // and reads as a float.
    EXPECT_EQ(q->FieldByName("codigo").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(nome.DataType(), TFieldType::ftString);
    EXPECT_EQ(nome.Size(), 10);
    EXPECT_EQ(valor.DataType(), TFieldType::ftFloat);
    EXPECT_EQ(nascimento.DataType(), TFieldType::ftDateTime);

    EXPECT_EQ(valor.AsString(), "10,5");
    // The time is written only when there is one: 46371 gives the date alone, 46371.5 adds
    // 12:00:00.
    EXPECT_EQ(nascimento.AsString(), "15/12/2026");
    q->Next();
    EXPECT_TRUE(valor.IsNull());
    // A null reads as 0, an empty text or false, so only IsNull tells it from a real zero.
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 0);
    EXPECT_EQ(valor.AsString(), "");
    EXPECT_EQ(nascimento.AsString(), "15/12/2026 12:00:00");
    EXPECT_EQ(nascimento.Value(), QVariant(QDateTime(QDate(2026, 12, 15), QTime(12, 0))));
    q->Next();
    EXPECT_TRUE(nome.IsNull());
    EXPECT_FALSE(nascimento.AsBoolean());
    EXPECT_EQ(nome.AsString(), "");
}

// Rows are kept packed, numbers in as few bytes as hold them: each value
// reads back as fetched, at every width's edge and in a row past 8 KB.
TEST_F(QueryTest, EveryValueReadsBackAsFetched) {
    // The values stand on both sides of the limits of 8, 16 and 32 bits, with the two ends of 64
    // bits.
    const qint64 integers[] = {0, 1, -1, 127, -128, 128, -129, 32767, -32768, 32768, -32769,
                               2147483647, -2147483647 - 1, 2147483648, -2147483649, std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min()};
    // Several of these are whole numbers that an integer could hold; they must still come back as
    // doubles, which the typeId check below verifies.
    const double reais[] = {-2.5, 0.0, 46371.0, -3.0, 2147483647.0, 2147483648.0, -2147483649.0, 1e300, 0.1};
    const QString longo(9000, u'x');
    for (const bool grande : {false, true}) {
        SCOPED_TRACE(grande ? "row past 8 KB" : "small row");
        QStringList colunas;
        for (const qint64 i : integers) colunas << QString::number(i) + " N" + QString::number(colunas.size());
        // Seventeen digits carry the double exactly, but 46371.0 is written without a point, and
        // the multiplication by 1.0 keeps the column REAL.
        for (const double r : reais) colunas << "(" + QString::number(r, 'g', 17) + " * 1.0) R" + QString::number(colunas.size());
        colunas << "'Ação' TEXTO" << "NULL NADA" << "X'00FF' BLOB_" << "'" + (grande ? longo : "y") + "' FIM";
        auto q = Query({"SELECT " + colunas.join(", ") + " FROM DUAL"});
        q->Open();
        for (int c = 0; c < int(std::size(integers)); ++c) EXPECT_EQ(q->Fields(c).AsInteger(), integers[c]) << c;
        for (int c = 0; c < int(std::size(reais)); ++c) {
            const TField& f = q->Fields(int(std::size(integers)) + c);
            EXPECT_EQ(f.AsFloat(), reais[c]) << f.FieldName().toStdString();
            EXPECT_EQ(f.Value().typeId(), QMetaType::Double) << f.FieldName().toStdString();
        }
        EXPECT_EQ(q->FieldByName("TEXTO").AsString(), "Ação");
        EXPECT_TRUE(q->FieldByName("NADA").IsNull());
        // The length is given because the first byte is zero and would otherwise end the array at
        // once.
        EXPECT_EQ(q->FieldByName("BLOB_").AsBytes(), QByteArray("\x00\xFF", 2));
        EXPECT_EQ(q->FieldByName("FIM").AsString().size(), grande ? longo.size() : 1);
    }
}

// Rows refer to the texts and tags of rows fetched before them: texts met
// again from row to row, or rows apart, past the growth of the tables that
// find them, of every length around a reference's, in rows alike and rows
// of other tags, read back in every row, after the query is opened again
// and after a row is changed.
TEST_F(QueryTest, TextsRepeatedFromRowToRowReadBackInEveryRow) {
    const QString empresa = QStringLiteral("Empresa Demonstração de Pagamentos Ltda");
    QStringList textos = {empresa, empresa, "Outra " + empresa, empresa, "curto", "curto", empresa};
    const QStringList fornecedores = {"abcd", "abcde", "Aço Forte", "", "Fornecedor " + empresa, "x"};
    // Of every seven texts, two are unique and five come from the short list, until there are 300.
    // The empty text in that list is expected back as null.
    for (int i = 0; textos.size() < 300; ++i) {
        const QString unico = QStringLiteral("único %1 de ").arg(i) + QString(i % 7, u'+') + empresa;
        textos << (i % 7 >= 5 ? unico : fornecedores[i % fornecedores.size()]);
    }
    QStringList linhas;
    // N is the index of the text, so a row can be checked against its number wherever the query
    // stands.
    for (int i = 0; i < textos.size(); ++i)
        linhas << QStringLiteral("SELECT %1 N, '%2' T, '%3' E FROM DUAL").arg(i).arg(textos[i], empresa);
    auto q = Query({linhas.join(" UNION ALL ") + " ORDER BY 1"});
    q->CachedUpdates = true;
    // textos is captured by reference, so the change made to it at the end is expected in the last
    // pass. RecNo counts from 1 and the list from 0. A failed ASSERT leaves only this lambda, not
    // the test.
    const auto leTodas = [&] {
        for (q->First(); !q->Eof(); q->Next()) {
            ASSERT_EQ(q->FieldByName("T").AsString(), textos[q->RecNo() - 1]) << q->RecNo();
            ASSERT_EQ(q->FieldByName("T").IsNull(), textos[q->RecNo() - 1].isEmpty()) << q->RecNo();
            ASSERT_EQ(q->FieldByName("E").AsString(), empresa) << q->RecNo();
            ASSERT_EQ(q->FieldByName("N").AsInteger(), q->RecNo() - 1);
        }
    };
    // Each opening is read twice, to show that reading the rows does not disturb them.
    for (int aberta = 0; aberta < 2; ++aberta) {
        SCOPED_TRACE(aberta ? "opened again" : "opened");
        q->Close();
        q->Open();
        ASSERT_EQ(q->RecordCount(), textos.size());
        leTodas();
        leTodas();
        q->Last();
        EXPECT_EQ(q->FieldByName("T").AsString(), textos.last());
    }
    // Record 200 is textos[199]. The rows around it must still read as before once its text has
    // changed.
    q->SetRecNo(200);
    q->Edit();
    q->FieldByName("T").SetAsString(QStringLiteral("mudado"));
    q->Post();
    textos[199] = QStringLiteral("mudado");
    leTodas();
}

TEST_F(QueryTest, ExpressionColumnsTakeTheirTypeFromTheirValues) {
    auto q = Query({"SELECT codigo * 2 dobro, nome || '!' grito, NULL nada FROM torva.pessoa WHERE codigo = 1"});
    // NADA holds nothing but nulls, so its values cannot tell a type; the one declared here is
    // used.
    q->FieldDefs.push_back({"NADA", TFieldType::ftDateTime, 0, false});
    q->Open();
    EXPECT_EQ(q->FieldByName("DOBRO").DataType(), TFieldType::ftFloat);
    EXPECT_EQ(q->FieldByName("GRITO").AsString(), "Ana!");
    EXPECT_EQ(q->FieldByName("NADA").DataType(), TFieldType::ftDateTime);
}

TEST_F(QueryTest, AQueryReopenedOnTheSameColumnsKeepsItsFieldsAsIfMadeAnew) {
    auto q = Query({"SELECT codigo, :dado dado FROM torva.pessoa ORDER BY codigo"});
    q->ParamByName("dado").SetAsFloat(5);
    q->Open();
    // This reference is used again after the query is closed and reopened, so the field object
    // itself has to survive.
    TField& dado = q->FieldByName("dado");
    dado.DisplayLabel = "Dado";
    EXPECT_EQ(dado.DataType(), TFieldType::ftFloat);
    // One reference serves several queries: In looks the column up by name in the query it is
    // given, whatever its position there.
    const TFieldRef codigo(QStringLiteral("CODIGO"));
    EXPECT_EQ(codigo.In(*q).AsInteger(), 1);
    const quint64 fields = q->FieldsId();

    q->Close();
    q->ParamByName("dado").SetAsString("abc");
    // Same columns mean the same FieldsId and the same objects, but the type and the label start
    // afresh: dado was a float and is now a string.
    q->Open();
    EXPECT_EQ(q->FieldsId(), fields);
    EXPECT_EQ(&q->FieldByName("DADO"), &dado);
    EXPECT_EQ(dado.DataType(), TFieldType::ftString);  // learnt again from the rows
    EXPECT_EQ(dado.AsString(), "abc");
    EXPECT_EQ(dado.DisplayLabel, "");

    // Other columns are other fields, where a reference finds its column again.
    q->SQL.SetText("SELECT nome, codigo FROM torva.pessoa ORDER BY codigo");
    q->Open();
    EXPECT_NE(q->FieldsId(), fields);
    EXPECT_EQ(codigo.In(*q).Index(), 1);
    EXPECT_EQ(codigo.In(*q).AsInteger(), 1);
    auto outra = Query({"SELECT nome, codigo FROM torva.pessoa ORDER BY codigo"});
    outra->Open();
    // Even two open queries with equal text have ids of their own, so an id never stands for
    // another query's fields.
    EXPECT_NE(outra->FieldsId(), q->FieldsId());
    EXPECT_EQ(&codigo.In(*outra), &outra->FieldByName("codigo"));

    // A statement that fails leaves no field behind.
    q->SQL.SetText("SELECT nada FROM torva.pessoa");
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_EQ(q->FindField("codigo"), nullptr);
}

TEST_F(QueryTest, ANewQueryOfAGoneQuerysTextMakesItsFieldsAsIfAnew) {
    const QStringList sql{"SELECT codigo, :dado dado FROM torva.pessoa ORDER BY codigo"};
    const TFieldRef dado(QStringLiteral("DADO"));
    quint64 fields = 0;
    {
        // The inner block destroys this query before the next one is made from the same text, so
        // its changed label, format and visibility could only show up later if its fields were
        // reused uncleaned.
        auto gone = Query(sql);
        gone->ParamByName("dado").SetAsFloat(5);
        gone->Open();
        TField& field = dado.In(*gone);
        field.DisplayLabel = "Dado";
        field.DisplayFormat = "0.00";
        field.Visible = false;
        fields = gone->FieldsId();
    }
    struct Case {
        const char* what;
        std::vector<TFieldDef> defs;
        QString displayFormat;
    };
    // The second case declares DADO with a size and a format, and only that format may appear in
    // the new field.
    for (const Case& c : {Case{"no field declared", {}, ""}, Case{"a field declared", {{"DADO", TFieldType::ftString, 3, false, "@"}}, "@"}}) {
        SCOPED_TRACE(c.what);
        auto next = Query(sql);
        next->FieldDefs = c.defs;
        next->ParamByName("dado").SetAsString("abc");
        next->Open();
        TField& field = dado.In(*next);
        EXPECT_NE(next->FieldsId(), fields);
        EXPECT_EQ(&field.DataSet(), next.get());
        EXPECT_EQ(&field, &next->FieldByName("dado"));
        EXPECT_EQ(field.DataType(), TFieldType::ftString);  // learnt from its own rows
        EXPECT_EQ(field.AsString(), "abc");
        EXPECT_EQ(field.DisplayLabel, "");
        EXPECT_EQ(field.DisplayFormat, c.displayFormat);
        EXPECT_TRUE(field.Visible);
        EXPECT_EQ(next->FieldByName("codigo").AsInteger(), 1);
        // The second query is then compared with the first one of the loop, not with the one
        // destroyed earlier.
        fields = next->FieldsId();
    }
}

TEST_F(QueryTest, WritingFieldsParsesTextAndKeepsTheSize) {
    auto q = Pessoas();
    EXPECT_THROW(q->FieldByName("nome").SetAsString("x"), EDatabaseError);  // not in edit
    q->CachedUpdates = false;
    EXPECT_THROW(q->Edit(), EDatabaseError);  // a query without cached updates is read-only
    q->CachedUpdates = true;
    q->Edit();
    // A thousands separator is refused, though the decimal comma is accepted.
    EXPECT_THROW(q->FieldByName("valor").SetAsString("1.234,5"), EConvertError);
    q->FieldByName("valor").SetAsString("1234,5");
    EXPECT_DOUBLE_EQ(q->FieldByName("valor").AsFloat(), 1234.5);
    EXPECT_THROW(q->FieldByName("codigo").SetAsString("abc"), EConvertError);
    // NOME is VARCHAR2(10), so the text is cut to its first ten characters without an error.
    q->FieldByName("nome").SetAsString("Nome comprido demais");
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Nome compr");
    // Cut by characters, whatever their bytes: plain ASCII, Latin-1 and beyond.
    for (const char* nome : {"Joao", "João", "Joã€ Silva Neto"}) {
        q->FieldByName("nome").SetAsString(QString::fromUtf8(nome));
        EXPECT_EQ(q->FieldByName("nome").AsString(), QString::fromUtf8(nome).left(10)) << nome;
    }
    // This view lies inside a longer text and has no terminator of its own; only its seven
    // characters may be taken.
    q->FieldByName("nome").SetAsString(QStringView(u"xAnaBelax").mid(1, 7));
    EXPECT_EQ(q->FieldByName("nome").AsString(), "AnaBela");
    q->FieldByName("nascimento").SetAsString("01/02/2026");
    EXPECT_DOUBLE_EQ(q->FieldByName("nascimento").AsDateTime(), EncodeDate(2026, 2, 1));
    // An empty text is stored as null, as Oracle does.
    q->FieldByName("nome").SetAsString("");
    EXPECT_TRUE(q->FieldByName("nome").IsNull());
    // OldValue gives the value fetched from the database, however many times the field was written
    // during the edit.
    EXPECT_EQ(q->FieldByName("nome").OldValue(), QVariant("Ana"));
    // Cancel drops all the writes of this edit, so the name is Ana again and no update is left
    // pending.
    q->Cancel();
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Ana");
    EXPECT_FALSE(q->UpdatesPending());
}

}  // namespace
