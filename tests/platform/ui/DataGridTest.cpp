#include "platform/core/Exceptions.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QPointer>

namespace {

class DataGridTest : public HostDbTest {
protected:
    DataGridTest() {
        host->Exec(
            "CREATE TABLE TORVA.CONTA (ID NUMBER(5), NOME VARCHAR2(20), VALOR NUMBER(15,2), ATIVA NUMBER(1));"
            "INSERT INTO TORVA.CONTA VALUES (1, 'um', 1000.5, 1), (2, 'dois', 20, 0), (3, 'tres', 3.25, 1);");
        contas = Query({"SELECT ID, NOME, VALOR, ATIVA FROM TORVA.CONTA ORDER BY ID"});
        contas->CachedUpdates = true;
        contas->Open();
        grid.SetDataSet(contas.get());
    }

    QString Cell(int row, int column, int role = Qt::DisplayRole) {
        return grid.View()->model()->index(row, column).data(role).toString();
    }

    ScriptedUi ui;
    std::unique_ptr<TQuery> contas;
    TDBGrid grid;
};

TEST_F(DataGridTest, ShowsTheFieldsAndFollowsTheCursorBothWays) {
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.View()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(0, 2), "1.000,50");  // a column of two decimals shows them
    EXPECT_EQ(grid.View()->model()->headerData(1, Qt::Horizontal).toString(), "NOME");

    contas->Last();
    EXPECT_EQ(grid.View()->currentIndex().row(), 2);
    grid.View()->setCurrentIndex(grid.View()->model()->index(1, 0));
    EXPECT_EQ(contas->FieldByName("ID").AsInteger(), 2);

    contas->Edit();
    contas->FieldByName("NOME").SetAsString("DOIS");
    EXPECT_EQ(Cell(1, 1), "DOIS");
    contas->Close();
    EXPECT_EQ(grid.View()->model()->rowCount(), 0);
}

TEST(DataGridLifetime, AGridFreesItsModel) {
    auto grid = std::make_unique<TDBGrid>();
    const QPointer<QAbstractItemModel> model = grid->View()->model();
    ASSERT_TRUE(model);
    grid.reset();
    EXPECT_TRUE(model.isNull());
}

TEST_F(DataGridTest, ColumnsCarryCaptionsFormatsCheckBoxesAndSummaries) {
    TGridColumn nome;
    nome.FieldName = "NOME";
    nome.Caption = "Nome";
    nome.Summary = TSummaryKind::Count;
    TGridColumn valor;
    valor.FieldName = "VALOR";
    valor.DisplayFormat = "#,##0.00";
    valor.Summary = TSummaryKind::Sum;
    TGridColumn ativa;
    ativa.FieldName = "ATIVA";
    ativa.CheckBox = true;
    grid.Columns = {nome, valor, ativa};
    grid.ColumnsChanged();
    grid.SetFooterVisible(true);

    EXPECT_EQ(grid.View()->model()->headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(Cell(0, 1), "1.000,50");
    EXPECT_EQ(grid.View()->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(grid.View()->model()->index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid.FooterText(0), "3");
    EXPECT_EQ(grid.FooterText(1), "1.023,75");

    grid.ReadOnly = true;
    EXPECT_FALSE(grid.View()->model()->setData(grid.View()->model()->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(contas->UpdatesPending());
    grid.ReadOnly = false;
    grid.View()->model()->setData(grid.View()->model()->index(1, 2), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(contas->FieldByName("ATIVA").AsInteger(), 1);
    EXPECT_TRUE(contas->UpdatesPending());

    QStringList clicked;
    grid.OnTitleClick = [&](const TGridColumn& c) { clicked << c.FieldName; };
    grid.View()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(clicked, QStringList{"VALOR"});

    grid.OnCellColor = [](int recNo, const TGridColumn&) { return recNo == 2 ? QColor(Qt::red) : QColor(); };
    EXPECT_EQ(grid.View()->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(grid.View()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

// A cell typed into as a clerk types it: a figure as the grids show it is
// posted; any other text is refused with its message and the cell's editor
// opens again with it.
TEST_F(DataGridTest, AnEditableCellTakesAFigureAsShownAndKeepsATextItRefuses) {
    TGridColumn valor;
    valor.FieldName = "VALOR";
    valor.Editable = true;
    grid.Columns = {valor};
    grid.ColumnsChanged();
    ShowActive(grid);
    QTableView& view = *grid.View();
    const auto digita = [&](const QString& texto) {
        view.setCurrentIndex(view.model()->index(0, 0));
        view.edit(view.currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return QStringLiteral("no editor");
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(20);
        for (QLineEdit* aberto : view.viewport()->findChildren<QLineEdit*>())
            if (aberto->isVisible()) return aberto->text() + (aberto->hasFocus() ? "" : " (no focus)");
        return QString();
    };
    EXPECT_EQ(digita("1.500,00"), "");
    EXPECT_EQ(contas->FieldByName("VALOR").AsFloat(), 1500);
    EXPECT_EQ(digita("100.00"), "100.00");  // the editor open again with the text refused
    EXPECT_EQ(contas->FieldByName("VALOR").AsFloat(), 1500);
    EXPECT_THROW(grid.CheckTyped(), EAbort);  // and what would read the field is stopped, told again
    EXPECT_EQ(ui.Script().Messages(), QStringList(2, QString::fromUtf8("\"100.00\" não é um valor. Digite o valor como 1.500,00.")));
}

TEST_F(DataGridTest, ADataEditWritesItsTextWhenTheFocusLeaves) {
    QWidget window;
    auto* edit = new TDBEdit(&window);
    auto* other = new QLineEdit(&window);
    edit->move(0, 0);
    other->move(0, 40);
    edit->SetField(contas.get(), "VALOR");
    ShowActive(window);
    EXPECT_EQ(edit->text(), "1.000,50");

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12,5");
    other->setFocus();
    EXPECT_DOUBLE_EQ(contas->FieldByName("VALOR").AsFloat(), 12.5);
    EXPECT_EQ(contas->State(), TDataSetState::dsEdit);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    other->setFocus();
    EXPECT_TRUE(edit->hasFocus());  // a value the field refuses keeps the focus
    EXPECT_EQ(ui.Script().Messages().size(), 1);

    contas->Cancel();
    contas->Next();
    EXPECT_EQ(edit->text(), "20,00");

    // A new binding shows its field though the edit has the focus.
    edit->setFocus();
    contas->Edit();
    edit->SetField(nullptr, {});
    edit->SetField(contas.get(), "NOME");
    EXPECT_EQ(edit->text(), "dois");
    contas->Cancel();
}

// A form frees its queries before its child controls, or the other way
// round: a control bound to a query freed first must not reach back to it.
TEST_F(DataGridTest, EveryDataControlLetsGoOfADataSetFreedFirst) {
    auto window = std::make_unique<QWidget>();
    auto* edit = new TDBEdit(window.get());
    auto* text = new TDBText(window.get());
    auto* date = new TDBDateTimeEdit(window.get());
    auto* radio = new TDBRadioGroup(window.get(), {"Um", "Dois"}, {"1", "2"}, 2);
    auto* lookup = new TDBLookupComboBox(window.get());
    auto* other = new TDBGrid(window.get());
    edit->SetField(contas.get(), "NOME");
    text->SetField(contas.get(), "NOME");
    date->SetField(contas.get(), "ID");
    radio->SetField(contas.get(), "ATIVA");
    lookup->SetList(contas.get(), "ID", "NOME");
    other->SetDataSet(contas.get());
    EXPECT_EQ(text->text(), "um");
    EXPECT_EQ(lookup->count(), 3);

    contas.reset();
    EXPECT_EQ(grid.DataSet(), nullptr);
    EXPECT_EQ(other->DataSet(), nullptr);
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(grid.View()->model()->rowCount(), 0);
    EXPECT_EQ(lookup->count(), 0);
    window.reset();  // under AddressSanitizer a control that kept the query fails here

    // Bound again, the grid hears its new query.
    contas = Query({"SELECT ID FROM TORVA.CONTA"});
    grid.SetDataSet(contas.get());
    contas->Open();
    EXPECT_EQ(grid.View()->model()->rowCount(), 3);
}

}  // namespace
