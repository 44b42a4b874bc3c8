#include "platform/ui/DataControls.h"

#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QShortcut>

TLabel* NewLabel(const QString& caption, QWidget* parent) {
    auto* label = new TLabel(parent);
    label->SetCaption(caption);
    return label;
}

TGridColumn GridColumn(const QString& fieldName, const QString& caption, int width) {
    TGridColumn column;
    column.FieldName = fieldName;
    column.Caption = caption;
    column.Width = width;
    return column;
}

void F3Clicks(QWidget* edit, TSpeedButton* button) {
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), edit);
    f3->setContext(Qt::WidgetShortcut);
    QObject::connect(f3, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) Guarded([&] { button->Click(); });
    });
}

TDateTimeEdit::TDateTimeEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
}

TDateTime TDateTimeEdit::Date() const { return FromQDate(date()); }
void TDateTimeEdit::SetDate(TDateTime date) { setDate(ToQDate(date)); }

TMaskDateEdit::TMaskDateEdit(QWidget* parent) : TDateTimeEdit(parent) {
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

bool TMaskDateEdit::IsEmpty() const { return date() == minimumDate(); }
void TMaskDateEdit::Clear() { setDate(minimumDate()); }

void TFieldLink::Bind(TDataSet* dataSet, const QString& fieldName, std::function<void()> refresh) {
    fieldName_ = fieldName;
    link_.Bind(dataSet, [refresh](TDataEvent) { refresh(); });
    if (dataSet) refresh();
}

TField* TFieldLink::Field() const {
    TDataSet* d = link_.ActiveDataSet();
    return d ? d->FindField(fieldName_) : nullptr;
}

void TFieldLink::Write(const QVariant& value) {
    TField* f = Field();
    if (!f) return;
    if (DataSet()->State() == TDataSetState::dsBrowse) DataSet()->Edit();
    f->SetValue(value);
}

TDBDateTimeEdit::TDBDateTimeEdit(QWidget* parent) : TDateTimeEdit(parent) {
    // The value goes into the field at once.
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (refreshing_ || d == minimumDate()) return;  // the empty date shows as the minimum
        Guarded([&] {
            TField* f = link_.Field();
            if (f && (f->IsNull() || ToQDate(f->AsDateTime()) != d)) link_.Write(QDateTime(d, QTime(0, 0)));
        });
    });
}

void TDBDateTimeEdit::SetField(TDataSet* dataSet, const QString& fieldName) {
    link_.Bind(dataSet, fieldName, [this] {
        TField* f = link_.Field();
        refreshing_ = true;
        setDate(f && !f->IsNull() ? ToQDate(f->AsDateTime()) : minimumDate());
        refreshing_ = false;
    });
}

void TDBText::SetField(TDataSet* dataSet, const QString& fieldName) {
    link_.Bind(dataSet, fieldName, [this] {
        TField* f = link_.Field();
        SetCaption(f ? f->DisplayText() : QString());
    });
}

TDBRadioGroup::TDBRadioGroup(QWidget* parent, const QStringList& items, const QStringList& values, int columns)
    : QFrame(parent), values_(values) {
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new TRadioButton(this);
        button->setText(items[i]);
        layout->addWidget(button, i / columns, i % columns);
        connect(button, &QRadioButton::clicked, this, [this, i] {
            Guarded([&] {
                link_.Write(values_[i]);
                if (OnClick) OnClick(this);
            });
        });
        buttons_ << button;
    }
}

void TDBRadioGroup::SetField(TDataSet* dataSet, const QString& fieldName) {
    link_.Bind(dataSet, fieldName, [this] {
        TField* f = link_.Field();
        SetValue(f ? f->AsString() : QString());
    });
}

QString TDBRadioGroup::Value() const {
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return values_[i];
    return {};
}

void TDBRadioGroup::SetValue(const QString& value) {
    const qsizetype at = values_.indexOf(value);
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(i == at);
        buttons_[i]->setAutoExclusive(true);
    }
}

void TDBLookupComboBox::SetList(TDataSet* listSource, const QString& keyField, const QString& listField) {
    keyField_ = keyField;
    listField_ = listField;
    list_.Bind(listSource, [this](TDataEvent e) {
        if (e == TDataEvent::Reset) Fill();
    });
    Fill();
}

void TDBLookupComboBox::Fill() {
    const QVariant key = KeyValue();
    clear();
    keys_.clear();
    TDataSet* list = list_.ActiveDataSet();
    if (!list) return;
    for (int row = 1; row <= list->RecordCount(); ++row)
        list->PeekRow(row, [&] {
            keys_ << list->FieldByName(keyField_).Value();
            addItem(list->FieldByName(listField_).AsString());
        });
    SetKeyValue(key);
}

QVariant TDBLookupComboBox::KeyValue() const {
    const int i = currentIndex();
    return i >= 0 && i < keys_.size() ? keys_[i] : QVariant();
}

void TDBLookupComboBox::SetKeyValue(const QVariant& key) {
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].toDouble() == key.toDouble() && key.isValid()) return setCurrentIndex(i);
    setCurrentIndex(-1);
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (OnChange) Guarded([&] { OnChange(this); });
    });
}

TTabSheet* TPageControl::AddSheet(const char* name, const QString& caption) {
    auto* sheet = Named(new TTabSheet(this), name);
    addTab(sheet, caption);
    return sheet;
}
