#include "frame/forms/C_PesquisaGlobal.h"
#include "Fornecedores.h"

#include <QHeaderView>

namespace {

class PesquisaGlobalTest : public FornecedoresTest {
protected:
    PesquisaGlobalTest() : dialog(CreateForm<TF_PesquisaGlobal>()) {}
    ~PesquisaGlobalTest() override { dialog->Free(); }

    void Prepara(bool wordSearch, const QStringList& linhas) {
        dialog->Query->Close();
        dialog->Query->SQL.Assign(linhas);
        dialog->WordSearch = wordSearch;
        dialog->ResultField = 2;
    }

    void ClicaTitulo(TDataGrid& grade, int coluna) { grade.View()->horizontalHeader()->sectionClicked(coluna); }

    TF_PesquisaGlobal* dialog;
};

const QStringList PorNome{"SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR",
                          "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch", "ORDER BY CODIGO_FORNECEDOR"};

TEST_F(PesquisaGlobalTest, TheWordIsBoundInEachMatchMode) {
    struct Caso {
        TRadioButton* TF_PesquisaGlobal::*modo;
        const char* palavra;
        const char* padrao;
        QStringList codigos;
    };
    const Caso casos[] = {
        {&TF_PesquisaGlobal::RadioButton1, "", "%%", {"1", "2", "3", "4", "5"}},  // a null name never matches
        {&TF_PesquisaGlobal::RadioButton1, "d'ávila", "%D'ÁVILA%", {"2"}},
        {&TF_PesquisaGlobal::RadioButton2, "  abc  ", "ABC%", {}},
        {&TF_PesquisaGlobal::RadioButton2, " alfa ", "ALFA%", {"1"}},
        {&TF_PesquisaGlobal::RadioButton3, "10%", "%10%", {"3", "4"}},  // the typed "%" is LIKE's
        {&TF_PesquisaGlobal::RadioButton3, "cula", "%CULA", {"5"}},
    };
    Prepara(true, PorNome);
    WhileShown(*dialog, [&] { return dialog->Open(); }, [&] {
        EXPECT_TRUE(dialog->Panel1->isVisible());
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"1", "2", "3", "4", "5"}));
        for (const Caso& c : casos) {
            (dialog->*c.modo)->SetChecked(true);
            dialog->Word_Search->SetText(QString::fromUtf8(c.palavra));
            dialog->B_Pesquisa->Click();
            EXPECT_EQ(dialog->Query->ParamByName("WordSearch").AsString(), QString::fromUtf8(c.padrao)) << c.palavra;
            EXPECT_EQ(Codigos(*dialog->Query), c.codigos) << c.palavra;
            EXPECT_EQ(dialog->Query->SQL.Lines(), PorNome);
        }
    });
    EXPECT_TRUE(dialog->RadioButton3->Checked());  // the mode stays for the next use
}

TEST_F(PesquisaGlobalTest, OkGivesTheResultColumnAndKeepsTheRowCancelKeepsTheLastOne) {
    Prepara(true, PorNome);
    const QVariant escolhido = WhileShown(*dialog, [&] { return dialog->Open(); }, [&] {
        dialog->Word_Search->SetText("desconto");
        dialog->Word_Search->setFocus();
        PressOnFocus(Qt::Key_Return);  // searches and goes to the grid
        EXPECT_TRUE(dialog->DBGrid1->View()->hasFocus());
        dialog->Query->Last();
        PressOnFocus(Qt::Key_Return);  // OK from the grid
    });
    EXPECT_EQ(escolhido.toString(), "Desconto 100");
    EXPECT_EQ(dialog->GetResults(1).toInt(), 4);
    EXPECT_EQ(dialog->Results.size(), 2);
    EXPECT_FALSE(dialog->Query->Active());

    Prepara(true, PorNome);
    const QVariant cancelado = WhileShown(*dialog, [&] { return dialog->Open(); }, [&] { dialog->B_Cancela->Click(); });
    EXPECT_TRUE(cancelado.isNull());
    EXPECT_EQ(dialog->GetResults(2).toString(), "Desconto 100");
}

TEST_F(PesquisaGlobalTest, WithoutTheWordSearchThereIsNoPanelNorF3AndOkOnNoRowsIsNull) {
    Prepara(false, {"SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR WHERE TIPO_PESSOA = 'X'"});
    const QVariant escolhido = WhileShown(*dialog, [&] { return dialog->Open(); }, [&] {
        EXPECT_FALSE(dialog->Panel1->isVisible());
        dialog->DBGrid1->setFocus();
        PressOnFocus(Qt::Key_F3);  // would fail: the statement has no WordSearch
        EXPECT_TRUE(ui.Script().Dialogs().empty());
        dialog->B_OK->Click();
    });
    EXPECT_TRUE(escolhido.isNull());
}

TEST_F(PesquisaGlobalTest, ATitleClickOrdersAscendingThenDescendingAndKeepsTheCondition) {
    struct Caso {
        QStringList sql;
        QString depois;  // the text after the first click
    };
    const Caso casos[] = {
        {{"SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR", "WHERE TIPO_PESSOA = :tipo"},
         "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR\n where TIPO_PESSOA = :tipo"
         " order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */"},
        {{"SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR WHERE TIPO_PESSOA = :tipo",
          "ORDER BY CODIGO_FORNECEDOR DESC"},
         "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR  where TIPO_PESSOA = :tipo"
         " order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */"},
    };
    for (const Caso& c : casos) {
        dialog->Query->SQL.Assign(c.sql);
        dialog->Query->ParamByName("tipo").SetAsString("J");
        dialog->Query->Open();
        ClicaTitulo(*dialog->DBGrid1, 1);
        EXPECT_EQ(dialog->Query->SQL.Text(), c.depois);
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"6", "1", "3", "4"}));  // null first, as SQLite orders
        ClicaTitulo(*dialog->DBGrid1, 1);
        EXPECT_TRUE(dialog->Query->SQL.Text().endsWith(" order by \"RAZAO_SOCIAL\" DESC /* ORDER DESC */"));
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"4", "3", "1", "6"}));
        ClicaTitulo(*dialog->DBGrid1, 1);
        EXPECT_TRUE(dialog->Query->SQL.Text().endsWith(" ASC /* ORDER ASC */"));
        dialog->Query->Close();
    }
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

TEST_F(PesquisaGlobalTest, AReorderThatBreaksTheStatementPutsItBack) {
    // The first "where" and "order by" are the subquery's: the split loses its end.
    const QString sql = "SELECT X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL FROM (SELECT * FROM TORVA_MAT.FORNECEDOR"
                        " WHERE TIPO_PESSOA = :tipo ORDER BY RAZAO_SOCIAL) X";
    dialog->Query->SQL.Add(sql);
    dialog->Query->ParamByName("tipo").SetAsString("F");
    dialog->Query->Open();
    ClicaTitulo(*dialog->DBGrid1, 0);
    ASSERT_EQ(ui.Script().Messages(), QStringList{"Erro no filtro!"});
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialog->Query->SQL.Text(), sql);
    EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"2", "5"}));
    EXPECT_FALSE(ui.Script().Busy());
}

}  // namespace
