#pragma once
// Data grids: a table over a dataset whose current row follows the
// dataset's cursor both ways, with column settings, title clicks, check-box
// columns, footer summaries and cell colours. TDBGrid is the platform's
// data-aware grid; TcxGrid the grid pack's table view.

#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <vector>

enum class TSummaryKind { None, Count, Sum };

struct TGridColumn {
    QString FieldName;
    QString Caption;  // the field's display label when empty
    int Width = 0;    // pixels; 0 leaves the grid's default
    // The column widens to the longest text it shows rather than cut it.
    bool WholeText = false;
    // The column takes the room of the grid the other columns leave.
    bool Stretch = false;
    Qt::Alignment Alignment = {};  // numbers right, the rest left when empty
    QString DisplayFormat;         // the field's when empty
    bool Visible = true;
    bool CheckBox = false;
    // Typed into in a grid that is not read-only, a number as the grids show
    // it; the row is posted as the cell is left, and a text the field
    // refuses opens the cell's editor again with it.
    bool Editable = false;
    QVariant ValueChecked = 1, ValueUnchecked = 0;
    TSummaryKind Summary = TSummaryKind::None;
    QString SummaryFormat;  // FormatFloat mask of the summary
};

class TDataGrid;

class TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(TDataGrid& grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void RowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }

private:
    TDataGrid& grid_;
};

class TDataGrid : public QWidget {
public:
    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return link_.DataSet(); }

    // Without columns of its own the grid shows the dataset's visible fields,
    // their texts whole when it is told so.
    std::vector<TGridColumn> Columns;
    bool FieldTextsWhole = false;
    void ColumnsChanged();
    int ColumnCount() const;
    const TGridColumn& Column(int i) const;
    TField* ColumnField(int i) const;

    // A read-only grid lets nobody tick its check boxes.
    bool ReadOnly = false;
    // Hands the text of a cell being typed into to its field; a text the
    // field refuses stops what reads it, its editor open with it.
    void CheckTyped();

    int SelectedIndex() const;  // the selected column
    void SetSelectedIndex(int column);

    std::function<void(const TGridColumn&)> OnTitleClick;
    TNotifyEvent OnDblClick;
    // The background and the text colour of a cell; an invalid colour keeps the grid's.
    std::function<QColor(int recNo, const TGridColumn& column)> OnCellColor, OnCellTextColor;

    void SetFooterVisible(bool visible);
    QString FooterText(int column) const;

    QTableView* View() const { return view_; }

private:
    friend class TDataSetModel;
    void DataEvent(TDataEvent event);
    void FollowCursor();
    void RefreshFooter();
    std::vector<TGridColumn> ShownColumns() const;

    TDataLink link_;
    QTableView* view_;
    TDataSetModel* model_;
    QWidget* footer_;
    std::vector<TGridColumn> shown_;
    bool following_ = false;
};

class TDBGrid : public TDataGrid {
public:
    explicit TDBGrid(QWidget* parent = nullptr) : TDataGrid(parent) {}
};

class TcxGrid : public TDataGrid {
public:
    explicit TcxGrid(QWidget* parent = nullptr) : TDataGrid(parent) {}
};

// The grid pack's banded table view.
class TcxGridBanded : public TDataGrid {
public:
    explicit TcxGridBanded(QWidget* parent = nullptr) : TDataGrid(parent) {}
};

// What a grid or a box shows of a field: the text of its display format;
// without one, a number of a column declared with decimals with them and
// the thousands' dots ("1.500,00").
QString ShownText(const TField& field);

// An edit bound to a field: it shows the current row's value and writes
// its text into the field when the focus leaves it, a number as the forms
// show it (TField::SetAsTyped). A text the field refuses stays, with the
// focus. A number box showing 0 takes what is typed in place of the 0,
// wherever it was clicked.
class TDBEdit : public TEdit {
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void SetField(TDataSet* dataSet, const QString& fieldName);
    TField* Field() const;
    // Stops what reads the field while the box holds a text the field
    // refuses: its message, the focus kept in the box, the silent abort.
    void CheckTyped();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Refresh();
    void ShowField();
    void WriteField();

    TDataLink link_;
    QString fieldName_;
    bool writing_ = false;
};
