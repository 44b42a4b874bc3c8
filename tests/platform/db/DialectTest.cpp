#include "platform/core/Exceptions.h"
#include "support/HostDb.h"

#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/sqlite/OracleServer.h"

namespace {

class DialectTest : public HostDbTest {
protected:
    DialectTest() {
        host->Exec(
            "CREATE TABLE TORVA_FIN.TITULO (SEQUENCIAL NUMBER(10) PRIMARY KEY, NOME VARCHAR2(30), "
            "VALOR NUMBER(15,2), VENCIMENTO DATE);"
            "INSERT INTO TORVA_FIN.TITULO VALUES (10, 'Beta', 5, 46371), (20, 'alfa', 7.5, 46372), "
            "(30, 'Ágil', NULL, NULL);"
            "INSERT INTO main.SEQUENCES (NAME, LAST_VALUE) VALUES ('TORVA_FIN.SEQ_TITULO', 100);");
        AddOracleColumnChecks(host->Handle());
    }

    QStringList Column(const QString& sql, int column = 0) {
        auto q = Query({sql});
        q->Open();
        QStringList values;
        for (; !q->Eof(); q->Next()) values << q->Fields(column).AsString();
        return values;
    }

    QString Error(const QString& sql) {
        try {
            Query({sql})->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    }
};

TEST_F(DialectTest, PseudoColumnsAndResultNames) {
    SetClock([] { return EncodeDate(2026, 12, 15) + 0.5; });
    auto q = Query({"SELECT SYSDATE \"Data\", user \"USER\", trunc(sysdate) - 1 ontem, nome apelido FROM dual, "
                    "torva_fin.titulo WHERE sequencial = 10"});
    q->Open();
    SetClock({});
    EXPECT_DOUBLE_EQ(q->FieldByName("Data").AsDateTime(), EncodeDate(2026, 12, 15) + 0.5);
    EXPECT_EQ(q->Fields(0).FieldName(), "Data");  // a quoted name keeps its case
    EXPECT_EQ(q->Fields(1).AsString(), "TORVA");
    EXPECT_EQ(q->Fields(2).FieldName(), "ONTEM");  // others come out in upper case
    EXPECT_DOUBLE_EQ(q->Fields(2).AsFloat(), EncodeDate(2026, 12, 14));
    EXPECT_EQ(q->Fields(3).FieldName(), "APELIDO");
}

// A row lock is a plain read on SQLite, whose write lock orders the
// writers; the clause is kept only as a comment, and only at the end.
TEST_F(DialectTest, ARowLockIsAPlainReadThatShowsInTheStatement) {
    EXPECT_EQ(Column("SELECT sequencial FROM torva_fin.titulo WHERE sequencial >= 20 ORDER BY sequencial FOR UPDATE"),
              (QStringList{"20", "30"}));
    const QString traduzida =
        TranslateOracle(QStringLiteral("select nome from torva_fin.titulo where sequencial = ?1 for  update"), {})
            .statements.at(0)
            .sql;
    EXPECT_TRUE(traduzida.endsWith(u"/*FOR UPDATE*/")) << qPrintable(traduzida);
    EXPECT_FALSE(traduzida.contains(u"FOR UPDATE ")) << qPrintable(traduzida);
    EXPECT_EQ(Column("SELECT nome FROM torva_fin.titulo WHERE nome = 'for update'"), QStringList());
}

TEST_F(DialectTest, RownumNumbersRowsBeforeTheOrderBy) {
    EXPECT_EQ(Column("SELECT rownum, sequencial FROM torva_fin.titulo ORDER BY sequencial DESC"),
              (QStringList{"3", "2", "1"}));
    EXPECT_EQ(Column("SELECT rownum, sequencial FROM torva_fin.titulo WHERE sequencial = 20"), (QStringList{"1"}));
}

// A plain query's rows are numbered as they come out; one that orders,
// groups or sums numbers them in the database.
TEST_F(DialectTest, RownumOfEveryKindOfQueryNumbersTheRowsAsOracle) {
    const struct {
        const char* sql;
        int column;
        QStringList numbers;
    } cases[] = {
        {"SELECT /*PRG #1*/ rownum, sequencial FROM torva_fin.titulo", 0, {"1", "2", "3"}},
        {"SELECT sequencial, ROWNUM AS n FROM torva_fin.titulo WHERE valor > 0", 1, {"1", "2"}},
        {"SELECT t.nome, rownum \"N\" FROM torva_fin.titulo t WHERE rownum <= 2", 1, {"1", "2"}},
        {"SELECT rownum + 10, sequencial FROM torva_fin.titulo", 0, {"11", "12", "13"}},
        {"SELECT rownum, rownum FROM torva_fin.titulo WHERE sequencial > 10", 1, {"1", "2"}},
        {"SELECT rownum, n FROM (SELECT rownum n FROM torva_fin.titulo) WHERE n > 1", 0, {"1", "2"}},
        {"SELECT DISTINCT rownum FROM torva_fin.titulo", 0, {"1", "2", "3"}},
        {"SELECT rownum, COUNT(*) FROM torva_fin.titulo", 0, {"1"}},
        {"SELECT rownum, sequencial FROM torva_fin.titulo UNION ALL SELECT rownum, 0 FROM dual", 0, {"1", "2", "3", "1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Column(c.sql, c.column), c.numbers) << c.sql;
    const TTranslatedStatement plain = TranslateOracle("SELECT nome, rownum FROM torva_fin.titulo", {}).statements[0];
    EXPECT_EQ(plain.rowNumberColumn, 1);
    EXPECT_FALSE(plain.sql.contains("ROW_NUMBER"));
    EXPECT_EQ(TranslateOracle("SELECT rownum FROM torva_fin.titulo ORDER BY 1", {}).statements[0].rowNumberColumn, -1);
    auto named = Query({"SELECT nome, rownum FROM torva_fin.titulo"});
    named->Open();
    EXPECT_EQ(named->FieldByName("ROWNUM").DataType(), TFieldType::ftFloat);
    EXPECT_EQ(named->FieldByName("ROWNUM").AsInteger(), 1);
}

TEST_F(DialectTest, SequencesNeverGiveAValueTwice) {
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.SEQ_TITULO.NEXTVAL SEQUENCIAL FROM DUAL"), "101");
    database.StartTransaction();
    Query({"INSERT INTO TORVA_FIN.TITULO (SEQUENCIAL, NOME) VALUES (torva_fin.seq_titulo.nextval, 'x')"})->ExecSQL();
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.SEQ_TITULO.CURRVAL FROM DUAL"), "102");
    database.Rollback();
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.SEQ_TITULO.NEXTVAL FROM DUAL"), "103");
    EXPECT_TRUE(Error("SELECT TORVA_FIN.SEQ_NADA.NEXTVAL FROM DUAL").contains("ORA-02289"));
}

TEST_F(DialectTest, PackageFunctionsAndBlocks) {
    EXPECT_EQ(Scalar("select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual"), "1");
    EXPECT_EQ(Scalar("SELECT NVL(torva.pkg_torva.get_NO_INSERT,0) NO_INSERT from DUAL"), "0");
    auto set = Query({"BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"});
    set->ParamByName("empresa").SetAsFloat(7);
    set->ExecSQL();
    EXPECT_EQ(Scalar("select TORVA.PKG_TORVA.GET_EMPRESA() from dual"), "7");
    Query({"BEGIN TORVA.SET_NLS_PARAMETERS; END;"})->ExecSQL();
    Query({"BEGIN  DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 10;  DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 20;END;"})
        ->ExecSQL();
    EXPECT_EQ(Column("SELECT sequencial FROM torva_fin.titulo"), (QStringList{"30"}));
    EXPECT_TRUE(Error("BEGIN TORVA.PKG_NADA.FAZ; END;").contains("TORVA$PKG_NADA$FAZ"));
}

TEST_F(DialectTest, BlocksBranchOnConditionsAndOnTheRowsTheLastStatementChanged) {
    // Updates the row, or inserts it when there was none, and commits.
    auto upsert = Query({"BEGIN",
                         "  UPDATE TORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = :MOEDA WHERE CHAVE = :CHAVE;",
                         "  IF SQL%ROWCOUNT = 0 THEN",
                         "    INSERT /*PRG# 6024*/ INTO TORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (:CHAVE, :MOEDA);",
                         "  END IF;",
                         "  COMMIT;",
                         "END;"});
    database.StartTransaction();
    for (const auto& [chave, moeda] : {std::pair{7, 1}, {7, 2}, {8, 3}}) {
        upsert->ParamByName("CHAVE").SetAsFloat(chave);
        upsert->ParamByName("MOEDA").SetAsFloat(moeda);
        upsert->ExecSQL();
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(Column("SELECT chave || '=' || moeda FROM torva_fin.temp_moeda_liquidacao ORDER BY chave"),
              (QStringList{"7=2", "8=3"}));

    auto branch = Query({"BEGIN IF :n > 10 THEN UPDATE TORVA_FIN.TITULO SET NOME = 'grande' WHERE SEQUENCIAL = 10;",
                         "ELSIF :n > 5 THEN UPDATE TORVA_FIN.TITULO SET NOME = 'medio' WHERE SEQUENCIAL = 10;",
                         "  IF SQL%NOTFOUND THEN NULL; ELSE UPDATE TORVA_FIN.TITULO SET VALOR = :n WHERE SEQUENCIAL = 10; END IF;",
                         "ELSE UPDATE TORVA_FIN.TITULO SET NOME = 'pequeno' WHERE SEQUENCIAL = 10; END IF; END;"});
    const std::pair<int, const char*> cases[] = {{20, "grande|5"}, {7, "medio|7"}, {1, "pequeno|7"}};
    for (const auto& [n, expected] : cases) {
        branch->ParamByName("n").SetAsFloat(n);
        branch->ExecSQL();
        EXPECT_EQ(Column("SELECT nome || '|' || valor FROM torva_fin.titulo WHERE sequencial = 10"), QStringList{expected}) << n;
    }
    EXPECT_TRUE(Error("BEGIN IF 1 = 1 THEN NULL; END;").contains("END IF"));
    EXPECT_TRUE(Error("BEGIN UPDATE TORVA_FIN.TITULO SET NOME = 'x' WHERE 1 = 0; IF SQL%ISOPEN THEN NULL; END IF; END;")
                    .contains("SQL%ISOPEN"));
}

TEST_F(DialectTest, TheRoleStatementChecksThePasswordOfTheHost) {
    qputenv("TARVELO_ROLE_PASSWORD", "SENHA123");
    Query({"SET ROLE TORVA_USER IDENTIFIED BY SENHA123"})->ExecSQL();
    const QString error = Error("SET ROLE TORVA_USER IDENTIFIED BY ERRADA");
    EXPECT_TRUE(error.contains("ORA-01979"));
    EXPECT_FALSE(error.contains("ERRADA"));  // a password never shows in a message
    qunsetenv("TARVELO_ROLE_PASSWORD");
    EXPECT_TRUE(Error("SET ROLE TORVA_USER IDENTIFIED BY SENHA123").contains("ORA-01979"));
}

TEST_F(DialectTest, TextComparisonsAreCaseSensitiveAndTheEmptyTextIsNull) {
    EXPECT_EQ(Column("SELECT nome FROM torva_fin.titulo WHERE nome LIKE 'a%'"), (QStringList{"alfa"}));
    EXPECT_EQ(Column("SELECT nome FROM torva_fin.titulo WHERE nome = ''"), QStringList());
    EXPECT_EQ(Column("SELECT nvl('', 'vazio') FROM dual"), (QStringList{"vazio"}));
}

TEST_F(DialectTest, TextBoundAgainstNumberAndDateColumnsIsConverted) {
    auto find = Query({"SELECT nome FROM torva_fin.titulo WHERE sequencial = :1"});
    find->ParamByName("1").SetAsString("20");
    find->Open();
    EXPECT_EQ(find->Fields(0).AsString(), "alfa");

    auto insert = Query({"INSERT INTO torva_fin.titulo (sequencial, valor, vencimento) VALUES (:s, :v, :d)"});
    insert->ParamByName("s").SetAsString("40");
    insert->ParamByName("v").SetAsString("12.5");
    insert->ParamByName("d").SetAsString("01/02/2026");
    insert->ExecSQL();
    EXPECT_EQ(Scalar("SELECT vencimento FROM torva_fin.titulo WHERE sequencial = 40"), "01/02/2026");
    EXPECT_TRUE(Error("INSERT INTO torva_fin.titulo (sequencial) VALUES ('abc')").contains("ORA-01722"));
}

// Oracle's NUMBER divides exactly whatever the operands' types.
TEST_F(DialectTest, DivisionIsExact) {
    const struct {
        const char* sql;
        double quociente;
    } casos[] = {
        {"SELECT 7 / 2 FROM DUAL", 3.5},
        {"SELECT 7 / 2.0 FROM DUAL", 3.5},
        {"SELECT 7.5 / 3 FROM DUAL", 2.5},
        {"SELECT -7 / 2 FROM DUAL", -3.5},
        {"SELECT 7 / -2 FROM DUAL", -3.5},
        {"SELECT 1 / 4 / 2 FROM DUAL", 0.125},
        {"SELECT 10 - 3 / 2 * 2 FROM DUAL", 7},
        {"SELECT ROUND(1050 * 3 / 100, 2) FROM DUAL", 31.5},
        {"SELECT sequencial / 20 FROM torva_fin.titulo WHERE sequencial = 10", 0.5},
        {"SELECT 15 / valor FROM torva_fin.titulo WHERE sequencial = 10", 3},
        {"SELECT /* 1 / 2 */ 6 / 4 FROM DUAL", 1.5},
    };
    for (const auto& c : casos) {
        auto q = Query({c.sql});
        q->Open();
        EXPECT_DOUBLE_EQ(q->Fields(0).AsFloat(), c.quociente) << c.sql;
    }
}

// Figures of 18 and 19 digits bound as text are read and multiplied as
// whole numbers, as Oracle's NUMBER keeps them; an empty one is null.
TEST_F(DialectTest, LongFiguresBoundAsTextAreComputedExactly) {
    const struct {
        const char *dados, *valor, *tipo;
        QVariant retorno;
    } casos[] = {
        {"040978900000000000", "0000000073000", "1", QStringLiteral("040978900000073000")},
        {"999999999999999999", "9999999999999", "9", QStringLiteral("9000089999999999982")},
        {"000000000000000000", "0000000180000", "3", QStringLiteral("000000000000540000")},
        {"", "0000000073000", "1", QVariant()},
    };
    for (const auto& c : casos) {
        auto q = Query({"SELECT to_char((To_number(:dados) + To_number(:valor)) * To_number(:tipo), "
                        "'FM999999999999000000000000000000') retorno FROM dual"});
        q->ParamByName("dados").SetAsString(c.dados);
        q->ParamByName("valor").SetAsString(c.valor);
        q->ParamByName("tipo").SetAsString(c.tipo);
        q->Open();
        EXPECT_EQ(q->FieldByName("retorno").Value(), c.retorno) << c.dados;
    }
}

// As the report statements join: one table outer-joined under several
// aliases beside inner joins, in a grouped part of a union whose other part
// takes the rows the join finds nothing for.
TEST_F(DialectTest, OuterJoinsOfOneTableUnderSeveralAliasesInAGroupedUnionPart) {
    host->Exec(
        "CREATE TABLE TORVA_FIN.PAGTO (MOVIMENTO NUMBER, CONTA_ACRESCIMO NUMBER, CONTA_DESCONTO NUMBER, VALOR NUMBER);"
        "CREATE TABLE TORVA_FIS.CONTA (CODIGO NUMBER, DESCRICAO VARCHAR2(20));"
        "INSERT INTO TORVA_FIN.PAGTO VALUES (10, 1, NULL, 5), (10, 1, NULL, 2), (20, 1, 2, 4);"
        "INSERT INTO TORVA_FIS.CONTA VALUES (1, 'Juros'), (2, 'Abatimento');");
    const QStringList linhas = {
        "SELECT T.SEQUENCIAL, A.DESCRICAO ACRESCIMO, D.DESCRICAO DESCONTO, SUM(P.VALOR) VALOR",
        "  FROM TORVA_FIN.TITULO T, TORVA_FIN.PAGTO P, TORVA_FIS.CONTA A, TORVA_FIS.CONTA D",
        " WHERE P.MOVIMENTO = T.SEQUENCIAL",
        "   AND P.CONTA_ACRESCIMO = A.CODIGO (+)",
        "   AND P.CONTA_DESCONTO = D.CODIGO(+)",
        "   AND T.SEQUENCIAL IN (10, 20, 30)",
        " GROUP BY T.SEQUENCIAL, A.DESCRICAO, D.DESCRICAO",
        "UNION ALL",
        "SELECT T.SEQUENCIAL, NULL, NULL, T.VALOR FROM TORVA_FIN.TITULO T",
        " WHERE NOT EXISTS (SELECT 1 FROM TORVA_FIN.PAGTO P WHERE P.MOVIMENTO = T.SEQUENCIAL)",
        " ORDER BY 1"};
    auto q = Query(linhas);
    q->Open();
    QStringList rows;
    for (; !q->Eof(); q->Next())
        rows << QStringList{q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString()}
                    .join(u'|');
    EXPECT_EQ(rows, (QStringList{"10|Juros||7", "20|Juros|Abatimento|4", "30|||"}));
}

// A chain of REPLACE calls on one text runs as one call, whatever its length
// and form; a REPLACE anywhere else among the arguments stays a call of its own.
TEST_F(DialectTest, NestedReplacesOnOneTextRunAsOneCall) {
    const struct {
        const char* expression;
        qsizetype calls;
        QStringList values;  // Beta, alfa, Ágil
    } cases[] = {
        {"REPLACE(REPLACE(REPLACE(nome, 'l', ''), 'f', ''), 'a')", 1, {"Bet", "", "Ági"}},
        {"replace(replace(nome, 'e', 'a'), 'a', 'o')", 1, {"Boto", "olfo", "Ágil"}},
        {"REPLACE(nome, REPLACE('xe', 'x'), 'i')", 2, {"Bita", "alfa", "Ágil"}},
        {"REPLACE(REPLACE(nome, 'a') || 'a', 'a', 'o')", 2, {"Beto", "lfo", "Ágilo"}},
        {"RPAD(SUBSTR(REPLACE(REPLACE(nome, 'l', ''), 'i', ''), 1, LENGTH(REPLACE(REPLACE(nome, 'l', ''), 'i', '')) - 1), 5, '0')",
         2, {"Bet00", "af000", "Á0000"}},
    };
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("SELECT %1 FROM torva_fin.titulo ORDER BY sequencial").arg(c.expression);
        EXPECT_EQ(TranslateOracle(sql, {}).statements[0].sql.count(QStringLiteral("REPLACE")), c.calls) << c.expression;
        EXPECT_EQ(Column(sql), c.values) << c.expression;
    }
}

TEST_F(DialectTest, UnknownConstructsFailNamingThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT level FROM dual CONNECT BY level < 3", "CONNECT"},
        {"SELECT t.nome FROM torva_fin.titulo t, dual d WHERE t.nome = d.dummy(+) OR t.nome IS NULL", "(+)"},
        {"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
        {"BEGIN FOR r IN (SELECT 1 FROM dual) LOOP NULL; END LOOP; END;", "FOR"},
        {"MERGE INTO torva_fin.titulo USING dual ON (1 = 1)", "MERGE"},
        {"SELECT rowid FROM dual", "ROWID"},
    };
    for (const auto& [sql, construct] : cases) EXPECT_TRUE(Error(sql).contains(construct)) << sql << ": " << Error(sql).toStdString();
}

// As on Oracle, a block is atomic: when one of its statements fails, none
// of them stays, in the caller's transaction or out of one; what the
// block's COMMIT committed stays.
TEST_F(DialectTest, ABlockThatFailsLeavesNoneOfItsStatements) {
    const QString falha = "BEGIN DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 10; "
                          "INSERT INTO TORVA_FIN.TITULO (SEQUENCIAL) VALUES (20); END;";
    const auto sequenciais = [&] { return Column("SELECT sequencial FROM torva_fin.titulo ORDER BY 1").join(u','); };
    EXPECT_NE(Error(falha), "no error");
    EXPECT_EQ(sequenciais(), "10,20,30");

    database.StartTransaction();
    Query({"DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 30"})->ExecSQL();
    EXPECT_NE(Error(falha), "no error");
    EXPECT_TRUE(database.InTransaction());
    EXPECT_EQ(sequenciais(), "10,20");
    database.Rollback();

    EXPECT_NE(Error("BEGIN DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 10; COMMIT; "
                    "DELETE TORVA_FIN.TITULO WHERE SEQUENCIAL = 30; INSERT INTO TORVA_FIN.TITULO (SEQUENCIAL) VALUES (20); END;"),
              "no error");
    EXPECT_EQ(sequenciais(), "20,30");
    EXPECT_FALSE(database.InTransaction());
}

}  // namespace
