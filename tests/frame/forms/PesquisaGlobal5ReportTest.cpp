#include "frame/forms/C_PesquisaGlobal5Report.h"
#include "Fornecedores.h"
#include "support/Captions.h"
#include "support/NaTela.h"
#include "support/TestImages.h"

namespace {

const QString ComMarcas = "SELECT 0 SEL, CODIGO_FORNECEDOR, RAZAO_SOCIAL, DECODE(TIPO_PESSOA, 'J', 1, 0) ATIVO"
                          " FROM TORVA_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR";
const QString SemMarcas = "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, DECODE(TIPO_PESSOA, 'J', 1, 0) ATIVO"
                          " FROM TORVA_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR";

class PesquisaGlobal5ReportTest : public FornecedoresTest {
protected:
    PesquisaGlobal5ReportTest() : dialog(CreateForm<TF_PesquisaGlobal5Report>()) {}
    ~PesquisaGlobal5ReportTest() override { dialog->Free(); }

    void Pede(const QString& sql, bool multipla) {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = multipla;
    }

    template <typename Steps>
    std::optional<QStringList> Abre(Steps steps) {
        return WhileShown(*dialog, [&] { return dialog->Open(); }, steps);
    }

    void Marca(int linha, bool marcada) {
        QAbstractItemModel* modelo = dialog->cxGrid1->View()->model();
        modelo->setData(modelo->index(linha - 1, 0), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    QStringList Marcados() { return Codigos(*dialog->Query, "SEL"); }

    TF_PesquisaGlobal5Report* dialog;
};

TEST_F(PesquisaGlobal5ReportTest, TheSituationBoxesFilterOnTheFlagColumn) {
    Pede(SemMarcas, false);
    const auto escolhidos = Abre([&] {
        EXPECT_TRUE(dialog->pnlAtivo->isVisible());
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(dialog->ComboBox1->count(), 2);  // the flag is no search column
        EXPECT_EQ(dialog->ComboBox1->Text(), "RAZAO_SOCIAL");
        EXPECT_EQ(dialog->ComboBox2->Text(), "Contendo");
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"1", "3", "4"}));  // "Ativos" at first
        EXPECT_EQ(dialog->Query->SQL.Lines().last(), " AND \"ATIVO\" = 1 ");
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"1", "2", "3", "4", "5"}));
        QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"2", "5"}));
        EXPECT_EQ(dialog->cxGrid1->View()->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(dialog->cxGrid1->View()->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(10, 36, 106));
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_EQ(ui.Script().Messages(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtInformation);
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"2", "5"}));
        dialog->Query->Last();
        dialog->B_OK->Click();
    });
    EXPECT_EQ(escolhidos, QStringList{"5"});
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, "");  // good for one use
}

// With the situation boxes and the selection buttons both shown, the dialog
// opens within a 1024x768 screen, its captions whole, and its columns show
// their texts whole, stretched when three columns are searched and sized to
// their content with more, through the reopening the situation box makes.
TEST_F(PesquisaGlobal5ReportTest, WithEveryPanelShownTheDialogFitsTheScreenAndItsTextsWhole) {
    const QString MaisColunas = "SELECT 0 SEL, CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA,"
                                " RAZAO_SOCIAL || ' - ' || RAZAO_SOCIAL || ' - ' || RAZAO_SOCIAL NOME_LONGO,"
                                " DECODE(TIPO_PESSOA, 'J', 1, 0) ATIVO FROM TORVA_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR";
    for (const QString& sql : {ComMarcas, MaisColunas}) {
        Pede(sql, true);
        Abre([&] {
            EXPECT_TRUE(dialog->pnlAtivo->isVisible() && dialog->pnlMultiplasSelecao->isVisible());
            EXPECT_EQ(ForaDaTela(*dialog), QStringList());
            EXPECT_EQ(CutCaptions(*dialog), QStringList());
            QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
            EXPECT_EQ(TextosCortados(*dialog->cxGrid1->View(), 1), QStringList());
            EXPECT_TRUE(dialog->grab().save(TestImagePath(sql == ComMarcas ? "F_PesquisaGlobal5Report.png" : "F_PesquisaGlobal5Report-2.png")));
        });
    }
}

TEST_F(PesquisaGlobal5ReportTest, TheTickedRowsComeBackAndOneRowComesBackTickedOrNot) {
    Pede(ComMarcas, true);
    const auto escolhidos = Abre([&] {
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(dialog->cxGrid1->ColumnCount(), 3);  // ticks, code and name
        EXPECT_EQ(dialog->cxGrid1->View()->model()->headerData(0, Qt::Horizontal).toString().trimmed(), "");
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        dialog->b_SelecionarTodos->Click();
        EXPECT_EQ(Marcados(), QStringList(5, "1"));
        dialog->b_InverterSelecao->Click();
        EXPECT_EQ(Marcados(), QStringList(5, "0"));
        Marca(2, true);
        Marca(4, true);
        dialog->b_InverterSelecao->Click();
        EXPECT_EQ(Marcados(), (QStringList{"1", "0", "1", "0", "1"}));
        Marca(1, false);
        dialog->B_OK->Click();
    });
    EXPECT_EQ(escolhidos, (QStringList{"3", "5"}));

    Pede(ComMarcas, true);
    EXPECT_EQ(Abre([&] { dialog->B_OK->Click(); }), QStringList());  // several rows, none ticked

    Pede(ComMarcas, true);
    const auto unico = Abre([&] {
        dialog->Word_Search->SetText("alfa");
        dialog->b_DesmarcarTodos->Click();
        dialog->B_Localiza->Click();  // one row: chosen at once
    });
    EXPECT_EQ(unico, QStringList{"1"});
}

TEST_F(PesquisaGlobal5ReportTest, ASearchThatFindsOneRowChoosesItAsTheDialogOpens) {
    Pede("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2", false);
    bool mostrado = false;
    const auto escolhidos = Abre([&] { mostrado = true; });
    EXPECT_EQ(escolhidos, QStringList{"2"});
    EXPECT_FALSE(mostrado);
    EXPECT_FALSE(dialog->pnlAtivo->isVisible());
}

TEST_F(PesquisaGlobal5ReportTest, CancelAndErrorsGiveNoListAndResetTheParameters) {
    Pede(SemMarcas, true);
    dialog->parametrosPesquisa.ResultField = 3;
    EXPECT_EQ(Abre([&] { dialog->B_Cancela->Click(); }), std::nullopt);
    const TParametrosPesquisa limpos;
    EXPECT_EQ(dialog->parametrosPesquisa.ResultField, limpos.ResultField);
    EXPECT_FALSE(dialog->parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, "");

    Pede("SELECT NAO_HA FROM TORVA_MAT.FORNECEDOR", false);
    EXPECT_EQ(Abre([] { ADD_FAILURE() << "shown with a broken statement"; }), std::nullopt);
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);  // said, not taken for an empty search
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(ui.Script().Messages()[0].contains("NAO_HA"));
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, "");
    EXPECT_FALSE(dialog->Query->Active());
}

TEST_F(PesquisaGlobal5ReportTest, AStatementWithAtivoInsideAWordStillOffersTheSituation) {
    Pede("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR WHERE RAZAO_SOCIAL <> 'INATIVOS'", false);
    Abre([&] { EXPECT_TRUE(dialog->pnlAtivo->isVisible()); });
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);  // the search asks for a column the statement lacks
    EXPECT_TRUE(ui.Script().Messages()[0].contains("ATIVO"));
}

}  // namespace
