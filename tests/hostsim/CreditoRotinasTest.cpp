// The host's credit routines on the demo's receivables, as the credit
// identification calls them: on SQLite, and on the server the demo's
// database is copied to when there is one (TARVELO_TEST_SERVER).

#include "hostsim/DemoData.h"
#include "hostsim/HostServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"
#include "support/LinhasGravadas.h"

#include <QTemporaryDir>

namespace {

class CreditoRotinasTest : public HostDbTest {
protected:
    CreditoRotinasTest() { FillDemoData(*host, folder.path()); }

    // The first row through the library, "-" without one.
    static QString Linha(const QString& sql) { return LinhasDe(sql).value(0, QStringLiteral("-")); }

    void Executa(const QStringList& linhas, const QVariantList& valores = {}) {
        auto q = Query(linhas);
        for (int i = 0; i < valores.size(); ++i) q->Params()[i].SetValue(valores[i]);
        q->ExecSQL();
    }

    QTemporaryDir folder;
};

class CreditoRotinasDriverTest : public CreditoRotinasTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        if (QLatin1String(GetParam()) == u"sqlite3") return;
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-16 10:30:00"));
        connection = server->Connection();
        database.AdoptHandle(&connection);
    }
    // The library lets go of the session before the host closes it.
    ~CreditoRotinasDriverTest() override {
        if (server) database.DetachHandle();
    }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

INSTANTIATE_TEST_SUITE_P(, CreditoRotinasDriverTest, ::testing::Values("sqlite3", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(CreditoRotinasDriverTest, ACreditEnteredByHandGetsTheMovementTheSessionHandedOver) {
    Executa({"BEGIN TORVA_FIN.PKG_CREDITO_INDEFINIDO.CLEAR_MOVIMENTO_BANCARIO; END;"});
    EXPECT_THROW(Executa({"INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, VALOR, ORIGEM, TIPO) VALUES (200, 5, 'M', 'I')"}),
                 EDatabaseError);
    Executa({"BEGIN TORVA_FIN.PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO(:sequencial_conta_corrente, :data,",
             " :codigo_historico, :codigo_especie_movimento, :documento, :codigo_empresa); END;"},
            {3.0, EncodeDate(2026, 12, 16) + 0.7, 10.0, "CRE", "DOC-1", 1.0});
    Executa({"INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, VALOR, ORIGEM, TIPO) VALUES (201, 75.5, 'M', 'I')"});
    EXPECT_EQ(Linha("SELECT C.TIPO_CRIACAO, M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.SEQUENCIAL_CONTA_CORRENTE, M.DATA, "
                    "M.CODIGO_HISTORICO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.VALOR, M.CODIGO_EMPRESA "
                    "FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
                    "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE C.ID_CREDITO_INDEFINIDO = 201"),
              "I|101|3|46372|10|CRE|DOC-1|75.5|1");
    Executa({"UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET VALOR = 80 WHERE ID_CREDITO_INDEFINIDO = 201"});
    EXPECT_EQ(Linha("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 101"), "80");
}

TEST_P(CreditoRotinasDriverTest, TitleAndChequeFiguresAtADate) {
    // Title 1002: 820,40 due on 16/12/2026, 2% fine, 0,033% a day.
    const std::pair<const char*, const char*> cases[] = {
        {"VALOR_ABERTO(1002, :d)", "820,4"}, {"VALOR_MULTA(1002, :d)", "16,41"},
        {"VALOR_MORA(1002, :d)", "2,71"},    {"VALOR_ATUALIZADO(1002, :d)", "839,52"},
    };
    for (const auto& [call, expected] : cases) {
        auto q = Query({QString("SELECT TORVA_FIN.PKG_TITULO_RECEBER.%1 FROM DUAL").arg(call)});
        q->ParamByName("d").SetAsDateTime(EncodeDate(2026, 12, 26));
        q->Open();
        EXPECT_EQ(q->Fields(0).AsString(), expected) << call;
    }
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(1002, TRUNC(SYSDATE)) FROM DUAL"), "0");
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1005, TRUNC(SYSDATE)) FROM DUAL"), "0");
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(501, TRUNC(SYSDATE)) || '|' || "
                     "TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(502, TRUNC(SYSDATE)) FROM DUAL"),
              "0|180");
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.DESCRICAO_TITULO_RECEBER(1003) FROM DUAL"), QString::fromUtf8("Padaria Pão Dourado ME"));
    EXPECT_EQ(Scalar("SELECT TORVA_FIN.CONVERSAO_MOEDAS(2, 1, TRUNC(SYSDATE), 'R') || '|' || "
                     "TORVA_FIN.CONVERSAO_MOEDAS(1, 1, TRUNC(SYSDATE), 'R') FROM DUAL"),
              "5.4321|1");
}

TEST_P(CreditoRotinasDriverTest, IdentificationUndoWithdrawalAndLedgerGroups) {
    Executa({"begin", " TORVA_FIN.pkg_credito_identificado.EXCLUI_IDENTIFICACAO(:id_recebimento_titulo,:id_credito_identificado); ",
             "end;  "},
            {1.0, 1.0});
    EXPECT_EQ(Linha("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO"), "0");
    EXPECT_EQ(Linha("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"), "0");
    for (int vez = 0; vez < 2; ++vez)
        Executa({"begin", " TORVA_FIN.pkg_instrucao_titulo.gerar_instrucao_retirada_auto(:sequencial_titulo_receber); ", "end;  "},
                {1001.0});
    EXPECT_EQ(Linha("SELECT COUNT(*), MAX(CODIGO_INSTRUCAO_COBRANCA) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001"),
              "1|2");
    EXPECT_EQ(Scalar("SELECT TORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(1) || TORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(2) FROM DUAL"),
              "10");
    EXPECT_EQ(Scalar("SELECT TORVA.PERMISSAO_EMPRESA(1) FROM DUAL"), "1");
}

// A routine of the host is atomic, called in a block or in a select: the
// receipt's delete refused, the link deleted before it is back.
// The schema keeps what two workstations could give at one moment once:
// a cheque's number on its account, unnumbered ones aside, and a boleto's
// number at its company's bank.
TEST_P(CreditoRotinasDriverTest, ACheckNumberAndABoletoNumberAreKeptOnce) {
    const QStringList cheques = LinhasDe("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, DOCUMENTO FROM TORVA_FIN.MOVIMENTO_BANCARIO"
                                         " WHERE CODIGO_ESPECIE_MOVIMENTO = 'CHE' AND DOCUMENTO <> '-' AND SEQUENCIAL_CONTA_CORRENTE = 3"
                                         " ORDER BY 1");
    ASSERT_GE(cheques.size(), 2);
    const QStringList primeiro = cheques[0].split(u'|'), segundo = cheques[1].split(u'|');
    EXPECT_THROW(Executa({"UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = :documento WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :m"},
                         {primeiro[1], segundo[0].toDouble()}),
                 EDatabaseError);
    const QString sem = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = '-'");
    const int semNumero = Linha(sem).toInt();
    Executa({"UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO IN (:um, :outro)"},
            {primeiro[0].toDouble(), segundo[0].toDouble()});
    EXPECT_EQ(Linha(sem).toInt(), semNumero + 2);
    const QStringList titulos = LinhasDe("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER ORDER BY 1");
    ASSERT_GE(titulos.size(), 2);
    const QStringList boleto{"UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA = 1, CODIGO_BANCO = 237, NUMERO_TITULO_BANCO = 'X-1'",
                             " WHERE SEQUENCIAL_TITULO_RECEBER = :titulo"};
    Executa(boleto, {titulos[0].toDouble()});
    EXPECT_THROW(Executa(boleto, {titulos[1].toDouble()}), EDatabaseError);
}

TEST_F(CreditoRotinasTest, ARoutineThatFailsLeavesNoneOfItsStatements) {
    host->Exec("CREATE TRIGGER TORVA_FIN.RECEBIMENTO_PRESO BEFORE DELETE ON RECEBIMENTO_TITULO "
               "BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint violated - child record found'); END");
    const QString antes = Linha("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO");
    EXPECT_THROW(Executa({"begin", " TORVA_FIN.pkg_credito_identificado.EXCLUI_IDENTIFICACAO(:id_recebimento_titulo,"
                          ":id_credito_identificado); ", "end;  "},
                         {1.0, 1.0}),
                 EDatabaseError);
    EXPECT_THROW(Scalar("SELECT TORVA_FIN.PKG_CREDITO_IDENTIFICADO.EXCLUI_IDENTIFICACAO(1, 1) FROM DUAL"), EDatabaseError);
    EXPECT_EQ(Linha("SELECT COUNT(*) FROM TORVA_FIN.CREDITO_IDENTIFICADO"), antes);
    EXPECT_EQ(Linha("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 1"), "1");
}

}  // namespace
