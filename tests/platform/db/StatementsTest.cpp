// The statements the system sends, as it writes them, run on the host's
// database with the results Oracle gives.

#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"
#include "support/HostDb.h"

namespace {

struct Bind {
    const char* name;
    QVariant value;
};

struct Statement {
    const char* what;
    QStringList sql;               // the lines, as sent
    std::vector<Bind> binds;
    const char* check;             // a query whose rows show the effect; the statement itself when empty
    const char* expected;          // rows separated by ";", columns by "|"
};

class StatementsTest : public HostDbTest {
protected:
    StatementsTest() {
        host->Exec(R"(
            INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Demo Comércio Ltda', CAST('PNG' AS BLOB));
            INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*LANGUAGE', 2, '1'), ('*BDE*DEFAULT COMPANY', 1, '1'),
                ('*bde*outro', 3, 'x');
            INSERT OR REPLACE INTO main.SEQUENCES (NAME) VALUES ('TORVA_FIN.SQ_RECEB_TITULO');
            INSERT INTO TORVA_FIN.HISTORICO_BANCARIO (CODIGO_HISTORICO_BANCARIO, DESCRICAO, TRANSFERENCIA)
                VALUES (5, 'Crédito em conta', 0), (6, 'Transferência', 1);
            INSERT INTO TORVA_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO)
                VALUES (1, 10, 'a'), (2, NULL, 'b'), (3, NULL, 'c');
            INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO)
                VALUES (1, 10, 'T1'), (2, 99, 'T2');
            INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Fornecedor Um');
            INSERT INTO TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE) VALUES (7);
            INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NOME_ARQUIVO, DATA_PAGAMENTO) VALUES (1, 'PG151201', 46371.3), (2, 'PG151202', 46371.7),
                (3, 'PG161209', 46372);
            INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, VALOR, ORIGEM)
                VALUES (1, 1, 2.675, 'M'), (2, 2, 10, 'R');
            INSERT INTO TORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'Ágil Ltda'), (2, 'ágora sa'), (3, 'Beta');
            INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SITUACAO_DUPLICATA) VALUES (1, 'G'), (2, 'G');
        )");
        AddOracleColumnChecks(host->Handle());
        SetClock([] { return EncodeDate(2026, 12, 15) + 0.5; });
    }
    ~StatementsTest() override { SetClock({}); }

    QString Rows(TQuery& q) {
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList columns;
            for (int i = 0; i < q.FieldCount(); ++i) columns << q.Fields(i).AsString();
            rows << columns.join(u'|');
        }
        return rows.join(u';');
    }

    QString Run(const Statement& s) {
        auto q = Query(s.sql);
        for (const Bind& b : s.binds) q->ParamByName(QString::fromUtf8(b.name)).SetValue(b.value);
        if (*s.check) {
            q->ExecSQL();
            auto check = Query({QString::fromUtf8(s.check)});
            check->Open();
            return Rows(*check);
        }
        q->Open();
        return Rows(*q);
    }
};

TEST_F(StatementsTest, RunWithOraclesResults) {
    const Statement statements[] = {
        {"LIKE is case-sensitive; ORDER BY a column",
         {"select * from torva.torva_session where name like '*BDE*%' order by n_value"}, {}, "",
         "*BDE*DEFAULT COMPANY|1|1;*BDE*LANGUAGE|2|1"},
        {"DELETE without FROM", {"delete torva.torva_session where name like '*BDE*%'"}, {},
         "SELECT name FROM torva.torva_session", "*bde*outro"},
        {"a parameter glued to the sign, an alias without AS",
         {"select RAZAO_SOCIAL NOME from TORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"}, {{"empresa", 1.0}}, "",
         "Demo Comércio Ltda"},
        {"a package function without parentheses in WHERE",
         {"SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = TORVA.PKG_TORVA.GET_EMPRESA"}, {}, "", "PNG"},
        {"USER under a quoted name", {"select user \"USER\" from dual"}, {}, "", "TORVA"},
        {"a package function in the select list", {"select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual"}, {}, "", "1"},
        {"SYSDATE", {"SELECT SYSDATE \"Data\" FROM DUAL"}, {}, "", "46371,5"},
        {"NEXTVAL from DUAL", {"SELECT TORVA_FIN.sq_receb_titulo.NEXTVAL SEQUENCIAL FROM DUAL"}, {}, "", "1"},
        {"text bound against a number column",
         {"SELECT Descricao FROM TORVA_FIN.Historico_Bancario WHERE Codigo_Historico_Bancario = :1",
          "AND ((transferencia = 0))"},
         {{"1", "5"}}, "", "Crédito em conta"},
        {"text bound into a date column",
         {"INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , ", "DATA )", "VALUES ( :CHAVE , :DADOS )"},
         {{"CHAVE", 3}, {"DADOS", "01/02/2026"}}, "SELECT CHAVE, TO_CHAR(DATA, 'DD/MM/YYYY') FROM TORVA.CLAUSULA_IN",
         "3|01/02/2026"},
        {"SUBSTR from position 0", {"SELECT substr(RAZAO_SOCIAL,0,4) FROM TORVA_FIS.EMPRESA"}, {}, "", "Demo"},
        {"a package function with a parameter",
         {"select TORVA.pkg_erro.mensagem_erro(:1) mensagem from dual"},
         {{"1", "ORA-00001: unique constraint violated"}}, "", "unique constraint violated"},
        {"NVL of package functions without parentheses",
         {"SELECT NVL(torva.pkg_torva.get_NO_INSERT,0) NO_INSERT, NVL(torva.pkg_torva.get_NO_UPDATE,0) NO_UPDATE, "
          "NVL(torva.pkg_torva.get_NO_DELETE,0) NO_DELETE from DUAL"},
         {}, "", "0|0|0"},
        {"UPDATE DUAL", {"UPDATE DUAL SET DUMMY = DUMMY"}, {}, "SELECT DUMMY FROM DUAL", "X"},
        {"a wrapped search with accented quoted names, UPPER and LIKE",
         {"SELECT * FROM (",
          "select c.razao_social \"Razão Social\", c.codigo_cliente \"Código\" from TORVA_FIN.cliente c", ")",
          "/* Clausula WHERE */", "WHERE Upper(\"Razão Social\") LIKE :p1", "/* Clausula ORDER BY */",
          "ORDER BY \"Código\" DESC /* ORDER DESC */"},
         {{"p1", "ÁG%"}}, "", "ágora sa|2;Ágil Ltda|1"},
        {"outer joins written with (+)",
         {"SELECT L.*,", "P.NUMERO_TITULO,", "F.RAZAO_SOCIAL", "FROM TORVA_FIN.LOG_REMESSA_PAGFOR L,",
          "TORVA_FIN.TITULO_PAGAR P,", "TORVA_MAT.FORNECEDOR F",
          "WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+)",
          "AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)"},
         {}, "", "1|10|a||T1|Fornecedor Um;2||b||T2|;3||c|||"},
        {"a block with an INSERT and COMMIT",
         {"Begin ", "INSERT INTO TORVA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) ",
          " VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM); ", " COMMIT; ", "End; "},
         {{"sequencial", 9.0}, {"codigo", 10.0}, {"mensagem", "CNPJ inválido"}},
         "SELECT OBSERVACAO FROM TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_TITULO_PAGAR = 9", "CNPJ inválido"},
        {"a block of a procedure and a DELETE without FROM",
         {"BEGIN  TORVA.PKG_TORVA.SET_EMPRESA(2);  DELETE TORVA_FIN.LOG_REMESSA_PAGFOR;END;"}, {},
         "SELECT TORVA.PKG_TORVA.GET_EMPRESA, COUNT(*) FROM TORVA_FIN.LOG_REMESSA_PAGFOR", "2|0"},
        {"a procedure without parentheses", {"BEGIN TORVA.SET_NLS_PARAMETERS; END;"}, {}, "SELECT 1 FROM DUAL", "1"},
        {"the NVL counter",
         {"UPDATE /*PRG #7326*/ TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ",
          "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 ",
          " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL"},
         {{"SEQUENCIAL", 7.0}}, "SELECT SEQUENCIAL_PAGA_ELETRONICO FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO", "1"},
        {"TO_NUMBER of text and TO_CHAR with an FM mask, exact to the last digit",
         {"SELECT to_char((To_number(:dadosFavorecido) + To_number(:valor)) * To_number(:tipoOperacao), "
          "'FM999999999999000000000000000000') retorno FROM dual"},
         {{"dadosFavorecido", "999999999999999999"}, {"valor", "9999999999999"}, {"tipoOperacao", "9"}}, "",
         "9000089999999999982"},
        {"SUBSTR from the end, TO_NUMBER, TRUNC of a date column, NVL of MAX",
         {"SELECT NVL(MAX(TO_NUMBER(SUBSTR(NOME_ARQUIVO,-2))),-1) + 1 remessa",
          "  FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE TRUNC(DATA_PAGAMENTO) = :data"},
         {{"data", QDate(2026, 12, 15)}}, "", "3"},
        {"ROWNUM in the select list",
         {"SELECT /*PRG #8027*/ rownum, sequencial_titulo_pagar", "  FROM TORVA_FIN.TITULO_PAGAR",
          " WHERE sequencial_titulo_pagar = :sequencial"},
         {{"sequencial", 2.0}}, "", "1|2"},
        {"TO_CHAR with '09', a schema function in WHERE, ORDER BY a position",
         {"select codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
          "  from TORVA_FIS.EMPRESA where TORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1 order by 2"},
         {}, "", "1|( 01) Demo Comércio Ltda"},
        {"TRUNC(SYSDATE) set by an UPDATE",
         {"UPDATE /*PRG # 6359*/ TORVA_FIN.CREDITO_INDEFINIDO", "   SET DATA_IDENTIFICACAO = TRUNC(SYSDATE)",
          " WHERE ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO"},
         {{"ID_CREDITO_INDEFINIDO", 1.0}},
         "SELECT DATA_IDENTIFICACAO FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 1", "15/12/2026"},
        {"sysdate and user as values",
         {"update TORVA_FIN.CREDITO_INDEFINIDO set data_estorno = sysdate, usuario_estorno = user "
          "where id_credito_indefinido = :id_credito_indefinido"},
         {{"id_credito_indefinido", 2.0}},
         "SELECT DATA_ESTORNO, USUARIO_ESTORNO FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 2",
         "15/12/2026 12:00:00|TORVA"},
        {"ROUND half away from zero, DECODE",
         {"select ROUND(ci.valor, 2) valor, decode(ci.origem,'M','Manual','Recebimento') descricao_origem",
          "  from TORVA_FIN.CREDITO_INDEFINIDO ci order by ci.id_credito_indefinido"},
         {}, "", "2,68|Manual;10|Recebimento"},
        {"DECODE on a parameter given twice",
         {"SELECT codigo_cliente FROM TORVA_FIN.cliente",
          " WHERE codigo_cliente = DECODE(:SEQUENCIAL,0,codigo_cliente, :SEQUENCIAL) ORDER BY 1"},
         {{"SEQUENCIAL", 0.0}}, "", "1;2;3"},
        {"an UPDATE with a table alias",
         {"update TORVA_FIN.TITULO_RECEBER tr set tr.situacao_duplicata = 'I'",
          " where tr.sequencial_titulo_receber = :p_sequencial_titulo_receber and tr.situacao_duplicata = 'G'"},
         {{"p_sequencial_titulo_receber", 2.0}},
         "SELECT SITUACAO_DUPLICATA FROM TORVA_FIN.TITULO_RECEBER ORDER BY SEQUENCIAL_TITULO_RECEBER", "G;I"},
        {"|| with a null and a number",
         {"Select (c.codigo_cliente||' - '||NULL)Cliente FROM TORVA_FIN.cliente c WHERE codigo_cliente = 1"}, {}, "",
         "1 - "},
        {"|| around CASE expressions",
         {"Select c.codigo_cliente || CASE WHEN c.codigo_cliente > 1 THEN 'x' END || '|' ||",
          " CASE WHEN 1 = 1 THEN CASE WHEN 2 = 2 THEN 'y' END END FROM TORVA_FIN.cliente c ORDER BY 1"},
         {}, "", "1|y;2x|y;3x|y"},
        {"text with the decimal comma written into a number column",
         {"INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"},
         {{"CHAVE", 4}, {"DADOS", "12,5"}}, "SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 4", "12,5"},
        {"the commit statement outside a transaction", {"commit"}, {}, "SELECT 1 FROM DUAL", "1"},
        {"date masks, padding, INSTR, NVL2 and TO_DATE",
         {"SELECT TO_CHAR(:d,'YYYYMMDD'), TO_CHAR(:d,'HH24MI'), TO_CHAR(:d,'D'), LPAD('123',14,'0'),",
          " RPAD('ab',5)||'|', INSTR('abcabc','c',1,2), NVL2(NULL, 'a', 'b'),",
          " TO_CHAR(TO_DATE('15/12/2026','DD/MM/YYYY') + 1, 'DD/MM/YYYY') FROM DUAL"},
         {{"d", QDateTime(QDate(2026, 12, 15), QTime(9, 5))}}, "",
         "20261215|0905|3|00000000000123|ab   ||6|b|16/12/2026"},
    };
    for (const Statement& s : statements) {
        try {
            EXPECT_EQ(Run(s), QString::fromUtf8(s.expected)) << s.what;
        } catch (const Exception& e) {
            ADD_FAILURE() << s.what << ": " << e.what();
        }
    }
}

TEST_F(StatementsTest, RownumLimitsTheRowsBeforeTheyAreOrdered) {
    host->Exec(
        "CREATE TABLE main.WORK_CHEQUE (DOCUMENTO VARCHAR2(10), IMPRIME NUMBER(1), SEQUENCIAL_CONTA_CORRENTE NUMBER);"
        "INSERT INTO main.WORK_CHEQUE VALUES ('C', 1, 5), ('A', 1, 5), ('B', 1, 5), ('D', 0, 5);");
    auto q = Query({"select Documento from Work_Cheque",
                    " where imprime = 1 and sequencial_conta_corrente = :conta and rownum <= :qtde",
                    " order by Documento"});
    q->ParamByName("conta").SetAsFloat(5);
    q->ParamByName("qtde").SetAsInteger(2);
    q->Open();
    EXPECT_EQ(Rows(*q), "A;C");
}

TEST_F(StatementsTest, AnErrorNamesTheStatementByItsFirstLineAndProgramMark) {
    const auto erro = [this](const QStringList& sql) {
        try {
            Query(sql)->Open();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    const QString falta = erro({"SELECT I.SEQUENCIAL_ITEM_PAGAMENTO,", "/*PRG # 7863 */ I.SEQUENCIAL_PAGAMENTO",
                                "  FROM TORVA_FIN.TABELA_QUE_FALTA I", " WHERE I.SEQUENCIAL_PAGAMENTO = 12"});
    EXPECT_TRUE(falta.contains("TABELA_QUE_FALTA"));  // the database's own words
    EXPECT_TRUE(falta.endsWith("\nSELECT I.SEQUENCIAL_ITEM_PAGAMENTO, /*PRG # 7863 */ ...")) << falta.toStdString();
    EXPECT_FALSE(falta.contains("WHERE"));

    const QString dialeto = erro({"SELECT /*PRG #8027*/ LEVEL", "  FROM DUAL CONNECT BY LEVEL < 3"});
    EXPECT_TRUE(dialeto.endsWith("\nSELECT /*PRG #8027*/ LEVEL ...")) << dialeto.toStdString();
    EXPECT_TRUE(erro({"SELECT NADA FROM DUAL"}).endsWith("\nSELECT NADA FROM DUAL"));
}

}  // namespace
