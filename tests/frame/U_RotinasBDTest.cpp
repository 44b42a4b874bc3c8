/*
 * Runs the database routines, and a few that work on text and digits alone, against a test host
 * database seeded by the fixture. A test writes rows or session values through the host, calls the
 * routine, and reads the outcome from its result or back from the tables. Detaching the database
 * handle makes a query fail, which shows whether a routine needs one and how it takes the failure.
 * The section switching works on a query object's SQL text and has to keep its parameter list in
 * step.
 */
#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"

#include <QBuffer>

namespace {

class RotinasBDTest : public HostDbTest {
protected:
    // Both logos start null, which the logo test relies on, and the sequence stands at 41, so the
    // next number is 42.
    RotinasBDTest() {
        host->Exec(
            "INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Demo Comércio Ltda', NULL), (2, 'Outra', NULL);"
            "INSERT OR REPLACE INTO main.SEQUENCES (NAME, LAST_VALUE) VALUES ('TORVA_FIN.SQ_RECEB_TITULO', 41);");
    }

    // Reads back the rows stored under one key as "number|date|text". A null column leaves its
    // part empty, so a stored 7 reads "7||".
    QStringList Clausula(int chave) {
        auto q = Query({"SELECT NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY'), CARACTER FROM TORVA.CLAUSULA_IN WHERE CHAVE = " +
                        QString::number(chave)});
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) rows << q->Fields(0).AsString() + "|" + q->Fields(1).AsString() + "|" + q->Fields(2).AsString();
        return rows;
    }
};

TEST_F(RotinasBDTest, CompanyUserClockAndPrintRight) {
    EXPECT_EQ(RazaoSocialEmpresa(1), "DEMO COMéRCIO LTDA");  // a to z only
    database.DetachHandle();
    EXPECT_EQ(RazaoSocialEmpresa(0), "<Todas>");  // no query at all
    EXPECT_EQ(RazaoSocialEmpresa(-5), "<Todas>");
    // The lookups below do query, so the handle has to be back before them.
    const TarveloHostConnection connection = host->Connection();
    database.AdoptHandle(&connection);
    EXPECT_EQ(RazaoSocialEmpresa(9), "");
    EXPECT_EQ(EmpresaAtual(), QVariant(1));
    EXPECT_EQ(UsuarioBanco(), "TORVA");
    // A fixed clock makes the expected value exact; the empty function set afterwards takes it
    // away again.
    SetClock([] { return 46371.75; });
    EXPECT_DOUBLE_EQ(DataServidor(), 46371.75);
    SetClock({});
    EXPECT_TRUE(PodeImprimir("F_Qualquer"));
}

TEST_F(RotinasBDTest, TheLogoIsReadOrNothingWithoutAnError) {
    EXPECT_FALSE(LogotipoEmpresa().has_value());  // a null column
    // Unequal sides, so that a swapped width and height would show.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    auto save = Query({"UPDATE TORVA_FIS.EMPRESA SET LOGOTIPO = :logo WHERE CODIGO_EMPRESA = 1"});
    save->ParamByName("logo").SetValue(png);
    save->ExecSQL();
    const auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));

    // The session's company chooses whose logo is read. With no row the answer is the same empty
    // optional as for a null column.
    host->Session().empresa = 3;  // no such company
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    // Here the query itself cannot run, and the routine still returns nothing instead of throwing.
    database.DetachHandle();  // a failing query
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_F(RotinasBDTest, OneValueByKeyAndTheConfiguration) {
    // Table, wanted column, key column, extra condition, key value. The key 2.0 finds code 2
    // although it is a floating point number.
    EXPECT_EQ(BuscaValor("TORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 2.0), QVariant("Outra"));
    // The extra condition is joined to the key: company 1 exists but fails "> 1", so the result is
    // an invalid QVariant.
    EXPECT_EQ(BuscaValor("TORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "CODIGO_EMPRESA > 1", 1), QVariant());
    EXPECT_TRUE(BuscaValor("TORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", QVariant()).isNull());

    EXPECT_TRUE(LeConfiguracao("VALIDAR_CNPJ_CPF").isNull());  // no configuration row
    host->Exec("INSERT INTO TORVA.CONFIG_TORVA (VALIDAR_CNPJ_CPF) VALUES (1)");
    EXPECT_EQ(LeConfiguracao("VALIDAR_CNPJ_CPF"), QVariant(qint64(1)));
    // A missing row reads as null, but a column that does not exist lets the database error
    // through to the caller.
    EXPECT_THROW(LeConfiguracao("NAO_EXISTE"), EDatabaseError);
}

// Only a missing sequence reads "não existe"; a lock or a lost connection
// is told with the database's own words.
TEST_F(RotinasBDTest, SequencesByTheirTrimmedNames) {
    // Besides the blanks, the letter case is ignored: the lower-case name finds the seeded
    // sequence, and 41 + 1 gives 42.
    EXPECT_DOUBLE_EQ(ProximoSequencial("  TORVA_FIN.sq_receb_titulo "), 42);
    // Turns the exception into its text. A call that does not throw yields "no error", which
    // matches none of the expectations below.
    const auto Mensagem = [](const QString& nome) -> QString {
        try {
            ProximoSequencial(nome);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    };
    EXPECT_EQ(Mensagem(" TORVA_FIN.SQ_NADA "), "Sequence TORVA_FIN.SQ_NADA não existe!");
    const QString travada = "ORA-00054: resource busy and acquire with NOWAIT specified";
    // The sequence exists, but its update now aborts with the text of a lock error, so the routine
    // must not report it as missing.
    host->Exec("CREATE TRIGGER main.TRAVA BEFORE UPDATE ON SEQUENCES BEGIN SELECT RAISE(ABORT, '" + travada + "'); END");
    const QString mensagem = Mensagem("TORVA_FIN.SQ_RECEB_TITULO");
    EXPECT_TRUE(mensagem.startsWith(travada)) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(QString::fromUtf8("não existe"))) << mensagem.toStdString();
}

// The QVariant's type picks the column: a QString goes to the text, an int or a double to the
// number, a QDate to the date. The number 12.5 reads back with a decimal comma, "12,5||".
TEST_F(RotinasBDTest, ValueListsForInClausesByTheKindOfValue) {
    GravaClausulaIn(1, QString("A-10"));
    GravaClausulaIn(1, 7);
    GravaClausulaIn(1, 12.5);
    GravaClausulaIn(1, QDate(2026, 12, 15));
    // The type decides, not the value: a qlonglong 1 and an unsigned 5 are refused although the
    // int 7 was taken. A refused value leaves no row, as the four rows read below show.
    for (const QVariant& bad : {QVariant(true), QVariant(qlonglong(1)), QVariant(), QVariant(5u)})
        EXPECT_THROW(GravaClausulaIn(1, bad), Exception) << bad.typeName();
    EXPECT_EQ(Clausula(1), (QStringList{"||A-10", "7||", "12,5||", "|15/12/2026|"}));
    GravaClausulaIn(2, 1);
    // Removes the rows of key 1 only; the one under key 2 must survive.
    ApagaClausulaIn(1);
    EXPECT_EQ(Clausula(1), QStringList());
    EXPECT_EQ(Clausula(2), QStringList{"1||"});
}

TEST_F(RotinasBDTest, ARecordIsChangedOnlyByValuesThatDiffer) {
    host->Exec("CREATE TABLE TORVA.ITEM (ID NUMBER(5), NOME VARCHAR2(20)); INSERT INTO TORVA.ITEM VALUES (1, 'um');");
    auto q = Query({"SELECT ID, NOME FROM TORVA.ITEM"});
    // A null pointer and a closed query answer false instead of failing, so a caller need not test
    // for them first.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(q.get()));  // closed
    q->CachedUpdates = true;
    q->Open();
    EXPECT_FALSE(RegistroAlterado(q.get()));  // browsing
    q->Edit();
    q->FieldByName("NOME").SetAsString("outro");
    EXPECT_TRUE(RegistroAlterado(q.get()));
    // The field is compared with the value it was loaded with; having been assigned to is not
    // enough to count as a change.
    q->FieldByName("NOME").SetAsString("um");  // typed back
    EXPECT_FALSE(RegistroAlterado(q.get()));
    q->Cancel();
    q->Append();
    // A new record has no loaded values, so it counts as changed only once some field holds a
    // value.
    EXPECT_FALSE(RegistroAlterado(q.get()));  // every field null
    q->FieldByName("ID").SetAsInteger(2);
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->Cancel();

    host->Exec("CREATE TABLE TORVA.FOTO (FOTO BLOB); INSERT INTO TORVA.FOTO VALUES (X'01');");
    auto foto = Query({"SELECT FOTO FROM TORVA.FOTO"});
    foto->CachedUpdates = true;
    foto->Open();
    // The checks below are about blob fields and would prove nothing if the column were mapped to
    // another type.
    ASSERT_EQ(foto->Fields(0).DataType(), TFieldType::ftBlob);
    foto->Append();
    EXPECT_FALSE(RegistroAlterado(foto.get()));
    foto->Fields(0).SetAsBytes("imagem");  // a blob set on a new record
    EXPECT_TRUE(RegistroAlterado(foto.get()));
    foto->Cancel();
    foto->Edit();
    foto->Fields(0).SetAsBytes("outra");
    EXPECT_TRUE(RegistroAlterado(foto.get()));
}

TEST_F(RotinasBDTest, TextReplacementAndSwitchedSections) {
    // Inserted text is not searched again, or replacing "-" by "--" would never end.
    EXPECT_EQ(SubstituiTexto("a-b-c", "-", "--"), "a--b--c");
    EXPECT_EQ(SubstituiTexto("abc", "", "x"), "abc");
    EXPECT_EQ(SubstituiTexto("ABC", "b", "x"), "ABC");

    // The two forms of a section. Switched off, as FILTRO is here, its whole text sits in a single
    // SQL comment between (R) marks and its parameters carry a double colon. Switched on, as OUTRO
    // is, the (I) and (F) marks are comments of their own and the text between them is live SQL.
    const QStringList off{"SELECT * FROM TORVA_FIS.EMPRESA WHERE 1 = 1",
                          "/*FILTRO(R)AND CODIGO_EMPRESA = ::empresaFILTRO(R)*/",
                          "/*OUTRO(I)*/AND 2 = 2/*OUTRO(F)*/"};
    auto q = Query(off);
    EXPECT_EQ(q->Params().Count(), 0);
    // Switching on closes the comment after the opening mark and turns "::empresa" into
    // ":empresa", so the parameter list grows from none to one.
    AlternaTrechosSQL(*q, {"FILTRO"}, true);
    EXPECT_EQ(q->SQL[1], "/*FILTRO(I)*/AND CODIGO_EMPRESA = :empresa/*FILTRO(F)*/");
    ASSERT_EQ(q->Params().Count(), 1);
    q->ParamByName("empresa").SetAsFloat(2);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    AlternaTrechosSQL(*q, {"FILTRO"}, true);  // already on: nothing changes
    EXPECT_EQ(q->SQL[1], "/*FILTRO(I)*/AND CODIGO_EMPRESA = :empresa/*FILTRO(F)*/");
    // Switching off restores the first text character for character and closes the open query.
    AlternaTrechosSQL(*q, {"FILTRO"}, false);
    EXPECT_EQ(q->SQL.Lines(), off);
    EXPECT_FALSE(q->Active());

    // A name that ends another's, standing after it; a section without its end.
    const QStringList sufixo{"SELECT 1 FROM DUAL WHERE 1 = 1",
                             "/*PERIODO_DATA(R)AND 3 = ::dePERIODO_DATA(R)*/",
                             "/*DATA(R)AND 4 = ::dataDATA(R)*/",
                             "/*SEM_FIM(R)AND 5 = 5"};
    auto t = Query(sufixo);
    // DATA is also the tail of PERIODO_DATA, so a mark has to match the whole name: only the third
    // line changes. SEM_FIM has no closing mark and is left as it stands, since opening it would
    // leave the statement broken.
    AlternaTrechosSQL(*t, {"DATA", "SEM_FIM"}, true);
    EXPECT_EQ(t->SQL.Lines(), (QStringList{sufixo[0], sufixo[1], "/*DATA(I)*/AND 4 = :data/*DATA(F)*/", sufixo[3]}));
    AlternaTrechosSQL(*t, {"PERIODO_DATA", "DATA"}, false);
    EXPECT_EQ(t->SQL.Lines(), sufixo);
    // The reverse case: the longer name is switched on and the section called DATA stays off.
    AlternaTrechosSQL(*t, {"PERIODO_DATA"}, true);
    EXPECT_EQ(t->SQL[1], "/*PERIODO_DATA(I)*/AND 3 = :de/*PERIODO_DATA(F)*/");
    EXPECT_EQ(t->SQL[2], sufixo[2]);

    SubstituiNoSQL(*q, "1 = 1", "CODIGO_EMPRESA > 0");
    EXPECT_EQ(q->SQL[0], "SELECT * FROM TORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA > 0");
}

TEST_F(RotinasBDTest, CheckDigitOfBankBarCodes) {
    const std::pair<const char*, int> codes[] = {
        {"00193373700000001000500940144816060680935031", 3},  // Banco do Brasil
        {"23797404300001240200448056168623793601105800", 7},  // Bradesco
    };
    // The expected digit is also the fifth of each code: 0019 3 3737 and 2379 7 4043.
    for (const auto& [code, digit] : codes) EXPECT_EQ(DVCodigoBarras(code), digit) << code;
    const QString code43 = QString("0019337370000000100050094014481606068093503");
    // A code of 43 digits counts as if a zero stood at its end.
    EXPECT_EQ(DVCodigoBarras(code43), DVCodigoBarras(code43 + "0"));
    EXPECT_EQ(DVCodigoBarras(QString(codes[0].first) + "9"), 3);  // cut to 44
    EXPECT_EQ(DVCodigoBarras(" 0019A373700000001000500940144816060680935031 "),
              DVCodigoBarras("00190373700000001000500940144816060680935031"));  // a letter counts as 0
}

TEST(RotinasBD, TypedLineAndUtilityBillDigits) {
    // The first field of a Banco do Brasil line, 00190.00009, and its products of two digits.
    for (const auto& [digitos, dv] : {std::pair{"001900000", 9}, {"5", 9}, {"0", 0}, {"9", 1}})
        EXPECT_EQ(Modulo10(QString(digitos)), dv) << digitos;
    // Remainders 0 and 1 give 0; 2 to 10, eleven less.
    for (const auto& [digitos, dv] : {std::pair{"0", 0}, {"6", 0}, {"1", 9}, {"5", 1}, {"10", 8}})
        EXPECT_EQ(Modulo11Arrecadacao(QString(digitos)), dv) << digitos;
}

TEST_F(RotinasBDTest, SessionParametersInOrderWithThePrefixRemoved) {
    host->Exec(
        "INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*LANGUAGE', 2, '3'), ('*BDE*DEFAULT COMPANY', 1, '1'),"
        "('*BDE*X*BDE*Y', 3, NULL), ('OUTRA', 4, 'fica');");
    // Ordered by the second column, so DEFAULT COMPANY (1) precedes LANGUAGE (2). The prefix goes
    // wherever it occurs, making "*BDE*X*BDE*Y" into "XY", and a null value leaves nothing after
    // the equals sign.
    EXPECT_EQ(LeSessaoBDE(), "DEFAULT COMPANY=1\nLANGUAGE=3\nXY=\n");
    // Reading also deletes the rows it returned. Only OUTRA, which lacks the prefix, is left, and
    // a second read finds nothing.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA.TORVA_SESSION"), "1");
    EXPECT_EQ(LeSessaoBDE(), "");
}

}  // namespace
