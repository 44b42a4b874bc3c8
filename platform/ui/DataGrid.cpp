#include "platform/ui/DataGrid.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Interaction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

bool IsNumber(TFieldType t) { return t == TFieldType::ftInteger || t == TFieldType::ftFloat; }

// A column is never narrower than its title, nor than the figures and dates
// it shows (texts may be cut, unless the column keeps them whole; a number
// or a date never).
int WholeWidth(const QTableView& view, const TField* field, const TGridColumn& shown, int column) {
    const int title = view.horizontalHeader()->sectionSizeHint(column);
    const bool fixed = shown.WholeText || (field && (IsNumber(field->DataType()) || field->DataType() == TFieldType::ftDate ||
                                                     field->DataType() == TFieldType::ftDateTime));
    return fixed ? std::max(title, static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column)) : title;
}

QVariant CellColor(const std::function<QColor(int, const TGridColumn&)>& hook, int recNo, const TGridColumn& column) {
    if (!hook) return {};
    const QColor color = hook(recNo, column);
    return color.isValid() ? QVariant(color) : QVariant();
}

// A cell's editor whose text the field refuses opens again on the cell
// with that text, so that the clerk mends it rather than types it again.
// The cell is kept by its place: the refusal may reset the model.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(QAbstractItemView& view) : QStyledItemDelegate(&view), view_(view) {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || refusedRow_ != index.row() || refusedColumn_ != index.column())
            return QStyledItemDelegate::setEditorData(editor, index);
        line->setText(refusedText_);
        refusedRow_ = -1;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return QStyledItemDelegate::setModelData(editor, model, index);
        refusedRow_ = -1;
        if (model->setData(index, line->text(), Qt::EditRole)) return;
        refusedRow_ = index.row();
        refusedColumn_ = index.column();
        refusedText_ = line->text();
        QMetaObject::invokeMethod(
            &view_,
            [this] {
                const QModelIndex cell = view_.model()->index(refusedRow_, refusedColumn_);
                if (refusedRow_ < 0 || !cell.isValid()) return;
                view_.setCurrentIndex(cell);
                view_.edit(cell);
            },
            Qt::QueuedConnection);
    }

    // The last text handed to the field was refused.
    bool Refused() const { return refusedRow_ >= 0; }

private:
    QAbstractItemView& view_;
    mutable int refusedRow_ = -1, refusedColumn_ = -1;
    mutable QString refusedText_;
};

// The row of texts under the columns.
class TGridFooter : public QWidget {
public:
    explicit TGridFooter(TDataGrid& grid) : QWidget(&grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* header = grid_.View()->horizontalHeader();
        const int offset = grid_.View()->verticalHeader()->isVisible() ? grid_.View()->verticalHeader()->width() : 0;
        for (int c = 0; c < grid_.ColumnCount(); ++c) {
            const QRect cell(offset + header->sectionViewportPosition(c) + grid_.View()->frameWidth(), 0,
                             header->sectionSize(c), height());
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, grid_.FooterText(c));
        }
    }

private:
    TDataGrid& grid_;
};

}  // namespace

// ---------------------------------------------------------------- model

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    TDataSet* d = grid_.DataSet();
    return parent.isValid() || !d || !d->Active() ? 0 : d->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.ColumnCount(); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TField* field = grid_.ColumnField(index.column());
    if (!field) return {};
    const TGridColumn& column = grid_.Column(index.column());
    const int recNo = index.row() + 1;
    switch (role) {
    case Qt::EditRole: return grid_.DataSet()->PeekRow(recNo, [&] { return ShownText(*field); });
    case Qt::DisplayRole:
        if (column.CheckBox) return {};
        return grid_.DataSet()->PeekRow(recNo, [&] {
            if (column.DisplayFormat.isEmpty() || field->IsNull()) return ShownText(*field);
            return IsNumber(field->DataType()) ? FormatFloat(column.DisplayFormat, field->AsFloat())
                                               : FormatDateTime(column.DisplayFormat, field->AsDateTime());
        });
    case Qt::CheckStateRole:
        if (!column.CheckBox) return {};
        return grid_.DataSet()->PeekRow(recNo, [&] {
            return field->Value() == column.ValueChecked ? Qt::Checked : Qt::Unchecked;
        });
    case Qt::TextAlignmentRole:
        if (column.Alignment) return int(column.Alignment | Qt::AlignVCenter);
        return int((IsNumber(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole: return CellColor(grid_.OnCellColor, recNo, column);
    case Qt::ForegroundRole: return CellColor(grid_.OnCellTextColor, recNo, column);
    default: return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= grid_.ColumnCount()) return {};
    const TGridColumn& column = grid_.Column(section);
    if (!column.Caption.isEmpty()) return column.Caption;
    TField* field = grid_.ColumnField(section);
    return field && !field->DisplayLabel.isEmpty() ? field->DisplayLabel : column.FieldName;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid() || grid_.ReadOnly) return f;
    const TGridColumn& column = grid_.Column(index.column());
    if (column.CheckBox) f |= Qt::ItemIsUserCheckable;
    if (column.Editable) f |= Qt::ItemIsEditable;
    return f;
}

// A refused post leaves the row in edit with the value typed.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An editor still open as its grid's dataset goes has nowhere to write.
    if (!index.isValid() || grid_.ReadOnly || !grid_.DataSet() || !grid_.DataSet()->Active()) return false;
    const TGridColumn& column = grid_.Column(index.column());
    const bool check = role == Qt::CheckStateRole && column.CheckBox;
    if (!check && !(role == Qt::EditRole && column.Editable)) return false;
    bool done = false;
    Guarded([&] {
        TDataSet& d = *grid_.DataSet();
        if (d.RecNo() != index.row() + 1) d.SetRecNo(index.row() + 1);
        d.Edit();
        TField& field = d.FieldByName(column.FieldName);
        if (check) field.SetValue(value.toInt() == Qt::Checked ? column.ValueChecked : column.ValueUnchecked);
        else field.SetAsTyped(value.toString());
        d.Post();
        done = true;
    });
    return done;
}

// Owned by its grid, which frees it.
TDataSetModel::TDataSetModel(TDataGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

// ---------------------------------------------------------------- grid

TDataGrid::TDataGrid(QWidget* parent) : QWidget(parent), view_(new QTableView(this)), model_(new TDataSetModel(*this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    footer_ = new TGridFooter(*this);
    footer_->hide();
    layout->addWidget(footer_);
    view_->setModel(model_);
    view_->setItemDelegate(new TCellDelegate(*view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    setFocusProxy(view_);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick && section < ColumnCount()) Guarded([&] { OnTitleClick(Column(section)); });
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnDblClick) Guarded([this] { OnDblClick(this); });
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        TDataSet* d = link_.ActiveDataSet();
        if (following_ || !d || !current.isValid()) return;
        Guarded([&] { d->SetRecNo(current.row() + 1); });
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_, [this] { footer_->update(); });
}

// The view goes first: an editor it still has open commits as it goes,
// and reads the columns the grid holds.
TDataGrid::~TDataGrid() { delete view_; }

void TDataGrid::CheckTyped() {
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || editor->parentWidget() != view_->viewport()) return;
    auto* cells = static_cast<TCellDelegate*>(view_->itemDelegate());
    Q_EMIT cells->commitData(editor);
    if (cells->Refused()) Abort();
}

void TDataGrid::SetDataSet(TDataSet* dataSet) {
    link_.Bind(dataSet, [this](TDataEvent e) { DataEvent(e); });
    DataEvent(TDataEvent::Reset);
}

std::vector<TGridColumn> TDataGrid::ShownColumns() const {
    std::vector<TGridColumn> shown;
    if (!Columns.empty()) {
        for (const auto& c : Columns)
            if (c.Visible) shown.push_back(c);
        return shown;
    }
    TDataSet* d = link_.ActiveDataSet();
    if (!d) return shown;
    for (int i = 0; i < d->FieldCount(); ++i) {
        TField& f = d->Fields(i);
        if (!f.Visible) continue;
        TGridColumn column;
        column.FieldName = f.FieldName();
        column.WholeText = FieldTextsWhole;
        shown.push_back(column);
    }
    return shown;
}

void TDataGrid::ColumnsChanged() { DataEvent(TDataEvent::Reset); }

int TDataGrid::ColumnCount() const { return int(shown_.size()); }
const TGridColumn& TDataGrid::Column(int i) const { return shown_.at(size_t(i)); }

TField* TDataGrid::ColumnField(int i) const {
    TDataSet* d = link_.ActiveDataSet();
    if (!d || i < 0 || i >= ColumnCount()) return nullptr;
    return d->FindField(shown_[size_t(i)].FieldName);
}

int TDataGrid::SelectedIndex() const { return std::max(0, view_->currentIndex().column()); }

void TDataGrid::SetSelectedIndex(int column) {
    const int row = std::max(0, view_->currentIndex().row());
    if (column >= 0 && column < ColumnCount()) view_->setCurrentIndex(model_->index(row, column));
}

void TDataGrid::DataEvent(TDataEvent event) {
    switch (event) {
    case TDataEvent::Reset:
        shown_ = ShownColumns();
        view_->setEditTriggers(std::any_of(shown_.begin(), shown_.end(), [](const TGridColumn& c) { return c.Editable; })
                                   ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        model_->Reset();
        for (int c = 0; c < ColumnCount(); ++c) {
            view_->horizontalHeader()->setSectionResizeMode(
                c, shown_[size_t(c)].Stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
            const int declared = shown_[size_t(c)].Width;
            view_->setColumnWidth(c, std::max(declared > 0 ? declared : view_->horizontalHeader()->defaultSectionSize(),
                                              WholeWidth(*view_, ColumnField(c), shown_[size_t(c)], c)));
        }
        FollowCursor();
        RefreshFooter();
        break;
    case TDataEvent::Scroll: FollowCursor(); break;
    case TDataEvent::RowChanged:
        if (DataSet() && DataSet()->RecNo() > 0) model_->RowChanged(DataSet()->RecNo() - 1);
        RefreshFooter();
        break;
    }
}

void TDataGrid::FollowCursor() {
    TDataSet* d = link_.ActiveDataSet();
    if (!d || d->RecNo() == 0) return;
    following_ = true;
    const int column = std::clamp(view_->currentIndex().column(), 0, std::max(0, ColumnCount() - 1));
    const QModelIndex current = model_->index(d->RecNo() - 1, column);
    // A grid of several selected rows keeps the user's selection while the cursor moves.
    if (view_->selectionMode() == QAbstractItemView::ExtendedSelection)
        view_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    else
        view_->setCurrentIndex(current);
    following_ = false;
}

void TDataGrid::SetFooterVisible(bool visible) {
    footer_->setVisible(visible);
    RefreshFooter();
}

QString TDataGrid::FooterText(int column) const {
    TDataSet* d = link_.ActiveDataSet();
    if (!d || column >= ColumnCount()) return {};
    const TGridColumn& c = Column(column);
    switch (c.Summary) {
    case TSummaryKind::Count:
        return c.SummaryFormat.isEmpty() ? QString::number(d->RecordCount()) : FormatFloat(c.SummaryFormat, d->RecordCount());
    case TSummaryKind::Sum: {
        TField* field = ColumnField(column);
        double sum = 0;
        for (int r = 1; field && r <= d->RecordCount(); ++r) sum += d->PeekRow(r, [&] { return field->AsFloat(); });
        return FormatFloat(c.SummaryFormat.isEmpty() ? QStringLiteral("#,##0.00") : c.SummaryFormat, sum);
    }
    default: return {};
    }
}

void TDataGrid::RefreshFooter() { footer_->update(); }

// ---------------------------------------------------------------- data edit

QString ShownText(const TField& field) {
    if (field.IsNull() || !field.DisplayFormat.isEmpty() || field.DataType() != TFieldType::ftFloat || field.Scale() <= 0)
        return field.DisplayText();
    return FormatFloat(QStringLiteral("#,##0.") + QString(field.Scale(), u'0'), field.AsFloat());
}

TDBEdit::TDBEdit(QWidget* parent) : TEdit(parent) {}

void TDBEdit::SetField(TDataSet* dataSet, const QString& fieldName) {
    fieldName_ = fieldName;
    link_.Bind(dataSet, [this](TDataEvent) { Refresh(); });
    // Under the focus too: what the edit held was no typing into this field.
    ShowField();
}

TField* TDBEdit::Field() const {
    TDataSet* d = link_.ActiveDataSet();
    return d ? d->FindField(fieldName_) : nullptr;
}

void TDBEdit::Refresh() {
    TField* f = Field();
    // The user's typing stays unless something else writes this field.
    const bool written = f && link_.DataSet()->ChangedField() == f && !writing_;
    if (hasFocus() && link_.DataSet() && link_.DataSet()->State() != TDataSetState::dsBrowse && !written) return;
    ShowField();
}

void TDBEdit::ShowField() {
    const TField* f = Field();
    setText(f ? ShownText(*f) : QString());
}

void TDBEdit::WriteField() {
    TField* f = Field();
    // The text as shown (its display format) is no change either.
    if (!f || isReadOnly() || text() == f->AsString() || text() == ShownText(*f)) return;
    if (link_.DataSet()->State() == TDataSetState::dsBrowse) link_.DataSet()->Edit();
    writing_ = true;
    const auto done = qScopeGuard([this] { writing_ = false; });
    f->SetAsTyped(text());
}

void TDBEdit::CheckTyped() {
    if (!isEnabled() || isReadOnly()) return;
    try {
        WriteField();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
        setFocus(Qt::OtherFocusReason);
        Abort();
    }
}

void TDBEdit::mousePressEvent(QMouseEvent* e) {
    TEdit::mousePressEvent(e);
    const TField* f = Field();
    double shown = 1;
    const bool number = f && (f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftInteger);
    if (e->button() == Qt::LeftButton && number && !isReadOnly() && NumberAsShown(text(), shown) && shown == 0) selectAll();
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
    bool written = false;
    Guarded([&] {
        WriteField();
        written = true;
    });
    if (!written) {
        // A value the field refuses keeps the focus here, as the platform does.
        setFocus();
        return;
    }
    TEdit::focusOutEvent(e);
}
