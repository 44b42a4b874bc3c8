/*
 * Drives a supplier list form through its buttons, grid titles and filter dialog, and checks the
 * SQL text, the rows and the state it is left with. A fresh form over six stored suppliers is made
 * for a test, and the query's own parameter ultimo, set to 5, hides the sixth. Filter, hidden
 * condition and title order all rewrite the same query text, so the tests chain them and look at
 * the text after each step. The dialog steps run inside Filtra while the dialog is open, and ui
 * records the message boxes shown.
 */
#include "frame/forms/C_FiltroGlobal.h"
#include "FormasFornecedor.h"
#include "platform/report/QuickRep.h"

#include <QHeaderView>

namespace {

// Holds one list form for the length of a test. The constructor creates it without showing it, so
// a test that needs the grid or the filter calls Mostra first; the destructor releases it with
// Free.
class EntryGrid2Test : public FormasFornecedorTest {
protected:
    EntryGrid2Test() : lista(CreateForm<TF_Fornecedores>()) {}
    ~EntryGrid2Test() override { lista->Free(); }

    void Mostra() { ShowActive(*lista); }
    TQuery& Q() { return lista->Q_Fornecedor(); }
    // Emits the header's own signal instead of moving a mouse. Sections count from 0 in the order
    // of the query's columns: 0 is CODIGO_FORNECEDOR, 1 RAZAO_SOCIAL, 2 TIPO_PESSOA.
    void ClicaTitulo(int coluna) { lista->DBGrid1->View()->horizontalHeader()->sectionClicked(coluna); }

    // The filter button with the steps in the dialog it opens.
    template <typename Steps>
    void Filtra(Steps steps) {
        WhileModal<TF_FiltroGlobal>([&] { lista->B_Filtro->click(); return 0; }, steps);
    }

    TF_Fornecedores* lista;
};

// The session's rights are set before the form is created, and each case gets its own form, so no
// button state carries over from the case before. The fixture's own form takes no part in the
// checks.
TEST_F(EntryGrid2Test, TheRightsOfTheSessionSetTheButtonsAndMenuItems) {
    struct Caso {
        int noInsert, noUpdate, noDelete;
    };
    for (const Caso c : {Caso{0, 0, 0}, Caso{1, 0, 0}, Caso{0, 1, 0}, Caso{0, 0, 1}}) {
        host->Session().noInsert = c.noInsert;
        host->Session().noUpdate = c.noUpdate;
        host->Session().noDelete = c.noDelete;
        TFormPtr<TF_Fornecedores> form(CreateForm<TF_Fornecedores>());
        form->show();
        // Labels a failure with the three flags in order, so "010" is the case without the right
        // to update.
        const std::string caso = std::to_string(c.noInsert) + std::to_string(c.noUpdate) + std::to_string(c.noDelete);
        EXPECT_EQ(form->NO_Insert, c.noInsert == 1) << caso;
        EXPECT_EQ(form->B_Novo->isEnabled(), !c.noInsert) << caso;
        EXPECT_EQ(form->Novo1->isEnabled(), !c.noInsert) << caso;
        // Without the right to update the button stays enabled and just changes its caption, since
        // a record may still be looked at.
        EXPECT_EQ(form->B_Altera->Caption(), c.noUpdate ? "&Visualiza" : "&Altera") << caso;
        EXPECT_TRUE(form->B_Altera->isEnabled() && form->Altera1->isEnabled()) << caso;
        EXPECT_EQ(form->B_Exclui->isEnabled(), !c.noDelete) << caso;
        EXPECT_EQ(form->Exclui1->isEnabled(), !c.noDelete) << caso;
        EXPECT_EQ(Codigos(form->Q_Fornecedor()), (QStringList{"1", "2", "3", "4", "5"})) << caso;
        EXPECT_EQ(form->GetSQLPrincipal(), SqlFornecedores);
    }
}

// Type 'J' within the first five leaves suppliers 1, 3 and 4. By descending name they come as 4,
// 3, 1, because in 'Desconto 100' and 'Desconto 10%' the digit 0 sorts after the per cent sign.
TEST_F(EntryGrid2Test, TheFilterReopensTheListAndIsOfferedAgainWhileCancelChangesNothing) {
    Mostra();
    Filtra([&](TF_FiltroGlobal& filtro) {
        EXPECT_EQ(filtro.SQL_MAINTABLE, SqlFornecedores);
        filtro.MemoWhere->SetText("TIPO_PESSOA = 'J'");
        filtro.ListFieldOrder->SetItemIndex(filtro.ListFieldOrder->IndexOf("RAZAO_SOCIAL"));
        filtro.ckDesc->SetChecked(true);
        filtro.B_adiciona->click();
        filtro.B_OK->click();
    });
    EXPECT_EQ(Codigos(Q()), (QStringList{"4", "3", "1"}));
    EXPECT_EQ(lista->GetCriterioFiltro(), "TIPO_PESSOA = 'J'");
    // The chosen fields are kept as comma text; the item holds a blank, so the field and its
    // direction stand together inside one pair of quotes.
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, "\"RAZAO_SOCIAL desc\"");
    const QString filtrado = Q().SQL.Text();

    int aberturas = 0;
    // Set after the first filter, so the counter sees just the openings caused by the cancelled
    // and the unchanged dialog.
    Q().AfterOpen = [&](TDataSet&) { ++aberturas; };
    Filtra([&](TF_FiltroGlobal& filtro) {
        EXPECT_EQ(filtro.MemoWhere->Text(), "TIPO_PESSOA = 'J'");
        EXPECT_EQ(filtro.ListFieldOrderSelect->Items(), QStringList{"RAZAO_SOCIAL desc"});
        EXPECT_EQ(filtro.ListFieldOrder->IndexOf("RAZAO_SOCIAL"), -1);
        filtro.MemoWhere->SetText("TIPO_PESSOA = 'F'");
        filtro.B_Cancela->click();
    });
    Filtra([&](TF_FiltroGlobal& filtro) { filtro.B_OK->click(); });  // the same text: nothing to reopen
    EXPECT_EQ(aberturas, 0);
    EXPECT_EQ(Q().SQL.Text(), filtrado);
    EXPECT_EQ(lista->GetCriterioFiltro(), "TIPO_PESSOA = 'J'");
    EXPECT_EQ(Codigos(Q()), (QStringList{"4", "3", "1"}));
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

// The hidden condition alone gives 3, 4 and 5. With the user's 'J' added it gives 3 and 4:
// supplier 5 is of type 'F', and 6 is kept out by ultimo.
TEST_F(EntryGrid2Test, AHiddenFilterAddsItsConditionToTheUsersCriterion) {
    Mostra();
    lista->AplicaFiltro("CODIGO_FORNECEDOR > 2");
    EXPECT_EQ(Codigos(Q()), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(lista->ULTIMA_CONDICAO_EXTRA, "CODIGO_FORNECEDOR > 2");

    Filtra([&](TF_FiltroGlobal& filtro) {
        EXPECT_EQ(filtro.CONDICAO_EXTRA, "CODIGO_FORNECEDOR > 2");
        filtro.MemoWhere->SetText("TIPO_PESSOA = 'J'");
        filtro.B_OK->click();
    });
    EXPECT_EQ(Codigos(Q()), (QStringList{"3", "4"}));

    const QString antes = Q().SQL.Text();
    // A condition on an unknown column must leave the list as it was: text, remembered condition
    // and rows are those from before the call, and one message tells the user.
    EXPECT_THROW(lista->AplicaFiltro("SEM_COLUNA = 1"), EAbort);
    EXPECT_EQ(Q().SQL.Text(), antes);
    EXPECT_EQ(lista->ULTIMA_CONDICAO_EXTRA, "CODIGO_FORNECEDOR > 2");
    EXPECT_EQ(Codigos(Q()), (QStringList{"3", "4"}));
    EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
}

// A first click on a title orders ascending and a second one on the same title descending. A click
// on another title starts ascending again, and the ordering moves into the remembered one that the
// filter dialog presets.
TEST_F(EntryGrid2Test, TitleClicksAlternateTheDirectionAndReplaceTheFiltersOrdering) {
    Mostra();
    ClicaTitulo(1);
    // The base statement contains a line break, so it fills two lines of the SQL list and the
    // expected text has to be split the same way.
    const QStringList envolvida = QString("SELECT * FROM (" + SqlFornecedores + ") X").split('\n');
    EXPECT_EQ(Q().SQL.Lines(),
              (envolvida + QStringList{"/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\" ASC /* ORDER ASC */"}));
    EXPECT_EQ(Codigos(Q()), (QStringList{"1", "2", "3", "4", "5"}));
    ClicaTitulo(1);
    EXPECT_EQ(Q().SQL.Lines().last(), "ORDER BY \"RAZAO_SOCIAL\" DESC /* ORDER DESC */");
    EXPECT_EQ(Codigos(Q()), (QStringList{"5", "4", "3", "2", "1"}));
    ClicaTitulo(2);
    EXPECT_EQ(Q().SQL.Lines(),
              (envolvida + QStringList{"/* Clausula ORDER BY */", "ORDER BY \"TIPO_PESSOA\" ASC /* ORDER ASC */"}));
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, "\"TIPO_PESSOA\"");
    // Rewriting the SQL must not lose the caller's parameter value; without it the rows would no
    // longer be limited to five.
    EXPECT_EQ(Q().ParamByName("ultimo").AsInteger(), 5);

    Filtra([&](TF_FiltroGlobal& filtro) {
        EXPECT_EQ(filtro.ListFieldOrderSelect->Items(), QStringList{"TIPO_PESSOA"});
        // The ordering left by the title click has to be taken out first, or the new field would
        // merely be added behind TIPO_PESSOA.
        filtro.ListFieldOrderSelect->SetItemIndex(0);
        filtro.B_Remove->click();
        filtro.ListFieldOrder->SetItemIndex(filtro.ListFieldOrder->IndexOf("CODIGO_FORNECEDOR"));
        filtro.ckDesc->SetChecked(true);
        filtro.B_adiciona->click();
        filtro.MemoWhere->SetText("TIPO_PESSOA = 'F'");
        filtro.B_OK->click();
    });
    EXPECT_EQ(Codigos(Q()), (QStringList{"5", "2"}));
    // Replaces the dialog's descending order while its condition stays: the same two suppliers
    // come back as 2, 5 instead of 5, 2, and the order marker is still there once.
    ClicaTitulo(0);
    const QStringList linhas = Q().SQL.Lines();
    EXPECT_EQ(linhas.count("/* Clausula ORDER BY */"), 1);
    EXPECT_EQ(linhas.last(), "ORDER BY \"CODIGO_FORNECEDOR\" ASC /* ORDER ASC */");
    EXPECT_EQ(Codigos(Q()), (QStringList{"2", "5"}));
    EXPECT_FALSE(ui.Script().Busy());
}

TEST_F(EntryGrid2Test, ARowChangedElsewhereIsReadAgainWithoutAPendingUpdate) {
    Mostra();
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {3}));
    // Writes past the open query, so its rows for suppliers 3 and 4 are both out of date while 3
    // is the current one.
    host->Exec("UPDATE TORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = 'Desconto Novo', TIPO_PESSOA = 'F' WHERE CODIGO_FORNECEDOR = 3;"
               "UPDATE TORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = 'Outro' WHERE CODIGO_FORNECEDOR = 4;");
    // Kept for comparison: reading the row again must leave the update object's statement as it
    // was.
    const QStringList modifica = lista->MainTable->UpdateObject->ModifySQL.Lines();
    lista->AtualizaValueFields("CODIGO_FORNECEDOR");
    EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Desconto Novo");
    EXPECT_EQ(Q().FieldByName("TIPO_PESSOA").AsString(), "F");
    EXPECT_EQ(Q().State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(Q().UpdatesPending());
    EXPECT_EQ(lista->MainTable->UpdateObject->ModifySQL.Lines(), modifica);
    EXPECT_EQ(NoBanco(3), "Desconto Novo");
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {4}));
    EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Desconto 100");  // only the current row

    // When the current row is gone from the table, reading it again keeps the old values and the
    // row count instead of failing or dropping the row.
    host->Exec("DELETE FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 4");
    lista->AtualizaValueFields("CODIGO_FORNECEDOR");
    EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Desconto 100");
    EXPECT_EQ(Q().RecordCount(), 5);
}

TEST_F(EntryGrid2Test, PrintListsTheGridUnderTheFormsCaption) {
    QStringList previstos;
    SetReportPreviewer([&](TQuickRep& r) { previstos << r.Text(); });
    Mostra();
    lista->Imprime1->trigger();
    ASSERT_EQ(previstos.size(), 1);
    EXPECT_TRUE(previstos[0].contains("Listagem Fornecedores"));
    EXPECT_TRUE(previstos[0].contains("Beta D'Ávila"));

    // Without a grid there is nothing to list, so the button must produce no second report; the
    // count stays at 1.
    lista->Grid = nullptr;
    lista->B_Print->click();
    // The previewer holds a reference to the local list previstos, so it is taken away before the
    // test returns.
    SetReportPreviewer({});
    EXPECT_EQ(previstos.size(), 1);
}

}  // namespace
