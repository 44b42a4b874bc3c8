// The credit list on a year of credits: each credit's sums must find its
// rows by an index, or every open, filter and refresh reads the link
// tables whole once a credit.

#include "CreditoFormTest.h"
#include "support/ComandosOuvidos.h"
#include "support/CreditosEmEscala.h"

#include <QSet>

namespace {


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
