// The credit reports through the list's print button and the report
// dialog, on the demo's credits of the Bradesco account (3); credit 1 also
// has a return larger than itself, so its pending value is negative.

#include "CreditoFormTest.h"
#include "frame/forms/U_Preview.h"
#include "identificacao_credito/U_Rel_Identificacao_credito.h"
#include "platform/report/ReportPages.h"
#include "support/ReportFit.h"
#include "support/TestImages.h"

namespace {

class RelIdentificacaoCreditoTest : public CreditoFormTest {
protected:
    RelIdentificacaoCreditoTest() {
        host->Exec(
            "INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA,"
            " CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA, CODIGO_EMPENHO)"
            " VALUES (90, 3, 46371, 13, 'DVC', 'DEV-90', 2400, 'B', 1, 1);"
            "INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, ID_CREDITO_INDEFINIDO,"
            " SEQUENCIAL_MOVIMENTO_BANCARIO) VALUES (1, 1, 90);");
    }

    // The list's print button, the kind picked in the dialog and its preview
    // button: the previewed pages as text, one entry a page; page 1 saved.
    // Every text of every page is whole in its box and clear of the texts
    // beside it.
    QStringList Visualiza(bool analitico, const QString& png) {
        QStringList paginas;
        WhileModal<TF_Rel_Identificacao_credito>([&] { form->B_Print->Click(); },
                                                 [&](TF_Rel_Identificacao_credito& dialogo) {
            EXPECT_TRUE(dialogo.RbSintetico->Checked());
            if (analitico) dialogo.RbAnalitico->SetChecked(true);
            WhileModal<TF_Preview>([&] { QTest::mouseClick(dialogo.B_Visualiza, Qt::LeftButton); },
                                   [&](TF_Preview& preview) {
                const TQuickRep& r = *preview.ppViewer1->Report();
                EXPECT_EQ(preview.ppViewer1->PageCount(), r.PageCount());
                for (const TReportPage& p : r.Pages()) {
                    paginas << PageText(p);
                    EXPECT_EQ(TextosMalPostos(p), QStringList()) << png.toStdString();
                }
                EXPECT_TRUE(r.RenderPage(0).save(TestImagePath(png)));
            });
        });
        return paginas;
    }

    static QStringList Linhas(const QString& pagina) { return pagina.split(u'\n'); }
};

TEST_F(RelIdentificacaoCreditoTest, TheAnalyticReportCarriesEachCreditsSettlementsUnderIt) {
    Abre(true, true, true, "98765");
    const QStringList paginas = Visualiza(true, "credito-analitico-pagina1.png");
    ASSERT_EQ(paginas.size(), 1);
    const QStringList l = Linhas(paginas[0]);
    for (const char* esperado : {"Empresa", "Conta\t98765 - ", "Banco\t237 - ", "Periodo\t14/12/2026 à 16/12/2026"})
        EXPECT_TRUE(paginas[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << paginas[0].toStdString();
    EXPECT_TRUE(l[0].endsWith(QString::fromUtf8("Identificação de Créditos - Analítico")));
    EXPECT_EQ(paginas[0].count(QString::fromUtf8("Origem\tConta\tData\tHistórico")), 4);  // a heading per credit

    // Each block under its credit, in the list's order; none is empty.
    auto at = [&](const char* texto, qsizetype de = 0) { return paginas[0].indexOf(QString::fromUtf8(texto), de); };
    const qsizetype credito1 = at("7788001"), credito2 = at("7788002"), credito3 = at("7788003"), credito4 = at("7788004");
    ASSERT_LT(credito1, credito2);
    ASSERT_LT(credito2, credito3);
    ASSERT_LT(credito3, credito4);
    EXPECT_GT(at("Devoluções Créditos"), credito1);
    EXPECT_LT(at("Devoluções Créditos"), credito2);
    EXPECT_EQ(paginas[0].count(QString::fromUtf8("Devoluções Créditos")), 1);
    EXPECT_GT(at("Títulos"), credito2);
    EXPECT_LT(at("Títulos"), credito3);
    EXPECT_EQ(paginas[0].count(QString::fromUtf8("Títulos")), 1);
    EXPECT_GT(at("Cheques"), credito4);
    EXPECT_EQ(paginas[0].count(QString::fromUtf8("Cheques")), 1);
    EXPECT_TRUE(paginas[0].contains("1005\tDP-1005\tDP\tSupermercados Bom Preço Ltda\tTORVA - 15/12/2026 09:36:00\t600,00\t0,00\t0,00\t600,00"));
    EXPECT_TRUE(paginas[0].contains("501\t000101\tCH\t"));
    EXPECT_TRUE(paginas[0].contains("15/12/2026\t98765\tDVC\tDEV-90\tDEVOLUCAO DE CREDITO INDEVIDO\t2.400,00"));
    // Sub-report totals are signed, the credit lines and totals bracket a negative.
    EXPECT_TRUE(paginas[0].contains("Total:\t600,00\t0,00\t0,00\t600,00"));
    EXPECT_TRUE(paginas[0].contains("2.320,40\t(79,60)\tPENDENTE"));
    EXPECT_TRUE(paginas[0].contains("Total\t3.365,40\t115,40"));
    EXPECT_TRUE(l.last().startsWith("Torva - Sistemas Corporativos - RB"));
    EXPECT_TRUE(l.last().contains(QString::fromUtf8("Emissão:\t16/12/2026\tPag.:\t1")));
}

TEST_F(RelIdentificacaoCreditoTest, TheSyntheticReportIsTheDefaultAndFollowsTheList) {
    Abre(true, true, true, "");
    const QStringList paginas = Visualiza(false, "credito-sintetico-pagina1.png");
    ASSERT_EQ(paginas.size(), 1);
    const QStringList l = Linhas(paginas[0]);
    EXPECT_TRUE(l[0].endsWith(QString::fromUtf8("Identificação de Créditos - Sintético")));
    EXPECT_TRUE(l.contains(QString::fromUtf8("Conta\t - < Todas >")));
    EXPECT_EQ(paginas[0].count(QString::fromUtf8("Origem\tConta\tData\tHistórico")), 1);  // in the page header
    EXPECT_EQ(paginas[0].count("DEPOSITO DO EXTRATO"), 4);
    EXPECT_FALSE(paginas[0].contains(QString::fromUtf8("Títulos")));
    EXPECT_TRUE(paginas[0].contains("Total\t3.365,40\t115,40"));

    // Reversed credits only, as the list now holds.
    Abre(false, false, true, "98765");
    const QStringList estornados = Visualiza(false, "credito-sintetico-estornados.png");
    EXPECT_EQ(estornados[0].count("DEPOSITO DO EXTRATO"), 1);
    EXPECT_TRUE(estornados[0].contains("45,00\t45,00\tESTORNADO"));
    EXPECT_FALSE(estornados[0].contains("PENDENTE"));
}

// A history longer than its column wraps in it, its line grows, and the
// document beside it keeps its own column: nothing is cut or overwritten.
TEST_F(RelIdentificacaoCreditoTest, AHistoryLongerThanItsColumnWrapsInItInBothReports) {
    host->Exec("UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET CODIGO_HISTORICO = 10 WHERE DOCUMENTO = '7788002'");
    for (const bool analitico : {true, false}) {
        SCOPED_TRACE(analitico ? "analytic" : "synthetic");
        Abre(true, true, true, "98765");
        const QStringList paginas =
            Visualiza(analitico, analitico ? "credito-analitico-historico-longo.png" : "credito-sintetico-historico-longo.png");
        ASSERT_EQ(paginas.size(), 1);
        EXPECT_TRUE(paginas[0].contains("CREDITO NAO\nIDENTIFICADO\t7788002")) << paginas[0].toStdString();
    }
}

}  // namespace
