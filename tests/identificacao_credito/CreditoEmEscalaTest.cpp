// The credit list on a year of credits: each credit's sums must find its
// rows by an index, or every open, filter and refresh reads the link
// tables whole once a credit.

#include "CreditoFormTest.h"
#include "support/ComandosOuvidos.h"

#include <QSet>

namespace {

// Credits from 100001 on the Bradesco account over the demo's three days,
// every state, half settled by a title, a third by a cheque, a fifth
// partly returned.
void CresceCreditos(THostDatabase& host, int quantos) {
    host.Exec(QStringLiteral(
                  "WITH RECURSIVE N(I) AS (SELECT 100001 UNION ALL SELECT I + 1 FROM N WHERE I < %1)"
                  " INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA,"
                  " CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA)"
                  " SELECT I, 3, 46370 + I % 3, 11, 'DEP', 'D' || I, 100, 'E', 1 FROM N;"
                  "INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO,"
                  " CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO, TIPO_CRIACAO, DATA_IDENTIFICACAO, USUARIO_ESTORNO)"
                  " SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_MOVIMENTO_BANCARIO, 2, 100, 'E', 'I', 'I',"
                  " CASE WHEN SEQUENCIAL_MOVIMENTO_BANCARIO % 4 = 0 THEN 46372 END,"
                  " CASE WHEN SEQUENCIAL_MOVIMENTO_BANCARIO % 7 = 0 THEN 'TORVA' END"
                  " FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO > 100000;"
                  "INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER,"
                  " SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO)"
                  " SELECT ID_CREDITO_INDEFINIDO, 1003, ID_CREDITO_INDEFINIDO, 2, 46372, 40, 40"
                  " FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO > 100000 AND ID_CREDITO_INDEFINIDO % 2 = 0;"
                  "INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO SELECT ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO,"
                  " ID_RECEBIMENTO_TITULO FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO > 100000;"
                  "INSERT INTO TORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, VALOR_BRUTO,"
                  " VALOR_LIQUIDO) SELECT ID_CREDITO_INDEFINIDO, 502, 30, 30"
                  " FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO > 100000 AND ID_CREDITO_INDEFINIDO % 3 = 0;"
                  "INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA,"
                  " VALOR, ORIGEM) SELECT ID_CREDITO_INDEFINIDO + 1000000, 3, 46372, 10, 'R'"
                  " FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO > 100000 AND ID_CREDITO_INDEFINIDO % 5 = 0;"
                  "INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, ID_CREDITO_INDEFINIDO,"
                  " SEQUENCIAL_MOVIMENTO_BANCARIO) SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_MOVIMENTO_BANCARIO - 1000000,"
                  " SEQUENCIAL_MOVIMENTO_BANCARIO FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO > 1000000;")
                  .arg(100000 + quantos));
}

// The steps of a statement's plan that read a table whole, or build an
// index of it, inside a sub-query run once for each row of the query around it.
QStringList VarredurasPorLinha(sqlite3* db, const QString& sql) {
    sqlite3_stmt* plano = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &plano, nullptr) != SQLITE_OK)
        return {QStringLiteral("no plan: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    QHash<int, std::pair<int, QString>> passos;  // id: parent and detail
    QList<int> ordem;
    while (sqlite3_step(plano) == SQLITE_ROW) {
        const int id = sqlite3_column_int(plano, 0);
        passos[id] = {sqlite3_column_int(plano, 1), QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plano, 3)))};
        ordem << id;
    }
    sqlite3_finalize(plano);
    QStringList varreduras;
    for (const int id : ordem) {
        const QString& passo = passos[id].second;
        const bool leTudo = (passo.startsWith(u"SCAN ") && passo != u"SCAN CONSTANT ROW") || passo.contains(u"AUTOMATIC");
        if (!leTudo) continue;
        for (int acima = passos[id].first; passos.contains(acima); acima = passos[acima].first)
            if (passos[acima].second.startsWith(u"CORRELATED")) {
                varreduras << passo + QStringLiteral(" in ") + passos[acima].second;
                break;
            }
    }
    return varreduras;
}

class CreditoEmEscalaTest : public CreditoFormTest {};

TEST_F(CreditoEmEscalaTest, NoStatementOfTheListItsFilterOrItsRefreshReadsATableWholeForEachCredit) {
    CresceCreditos(*host, 3000);
    QSet<QString> comandos;
    {
        const TComandosOuvidos ouvidos(host->Handle());
        Abre(true, true, true);
        EXPECT_GT(Q().RecordCount(), 3000);
        Abre(true, false, false);  // the filter
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {100003}));
        form->bEstornar->Click();  // and the refresh
        EXPECT_EQ(Credito(100003, "USUARIO_ESTORNO"), "TORVA");
        comandos = QSet<QString>(ouvidos.Vistos().begin(), ouvidos.Vistos().end());
    }
    ASSERT_FALSE(comandos.isEmpty());
    for (const QString& sql : comandos) EXPECT_EQ(VarredurasPorLinha(host->Handle(), sql), QStringList()) << qPrintable(sql);
}

}  // namespace
