#include "platform/ui/DataControls.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Interaction.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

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

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

QString NotADate(const QString& shown) {
    return QStringLiteral("\"%1\" não é uma data válida: digite o dia, o mês e o ano (dd/mm/aaaa).").arg(shown);
}

}  // namespace

TDateTimeEdit::TDateTimeEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(calendar, &QAction::triggered, this, [this] { ShowCalendar(); });
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

QSize TDateTimeEdit::minimumSizeHint() const {
    // The whole date beside the calendar's button, and the room Qt keeps around them.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return {fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + icon + 24, QLineEdit::minimumSizeHint().height()};
}

bool TDateTimeEdit::Typed(QDate& date) const {
    date = {};
    if (IsEmpty()) return true;
    if (!hasAcceptableInput()) return false;
    date = QDate::fromString(text(), DateFormat);
    return date.isValid();
}

TDateTime TDateTimeEdit::Date() const {
    QDate d;
    if (!Typed(d)) throw EConvertError(NotADate(displayText()));
    return d.isValid() ? FromQDate(d) : 0;
}

void TDateTimeEdit::SetDate(TDateTime date) { setText(ToQDate(date).toString(DateFormat)); }

bool TDateTimeEdit::IsEmpty() const {
    const QString t = text();
    return std::none_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

void TDateTimeEdit::Clear() { clear(); }

void TDateTimeEdit::CheckTyped(bool required) {
    QDate d;
    const bool typed = Typed(d);
    if (typed && (d.isValid() || !required)) return;
    MessageDlg(typed ? QStringLiteral("Informe a data: digite o dia, o mês e o ano (dd/mm/aaaa).") : NotADate(displayText()),
               TMsgDlgType::mtError, mbOK);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    Abort();
}

void TDateTimeEdit::TextChanged() {
    QDate d;
    if (!Typed(d) || d == last_) return;  // blank is the null date
    last_ = d;
    if (OnChange) Guarded([this] { OnChange(this); });
}

void TDateTimeEdit::ShowCalendar() {
    QDate shown;
    if (!Typed(shown) || !shown.isValid()) shown = ToQDate(::Date());
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setFrameShape(QFrame::Box);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendar_->setFirstDayOfWeek(Qt::Sunday);
        (new QVBoxLayout(popup_))->addWidget(calendar_);
        const auto pick = [this](const QDate& d) {
            setText(d.toString(DateFormat));
            popup_->hide();
        };
        connect(calendar_, &QCalendarWidget::clicked, this, pick);
        connect(calendar_, &QCalendarWidget::activated, this, pick);
    }
    calendar_->setSelectedDate(shown);
    popup_->move(mapToGlobal(rect().bottomLeft()));
    popup_->show();
    calendar_->setFocus();
}

QCalendarWidget* TDateTimeEdit::Calendar() const { return popup_ && popup_->isVisible() ? calendar_ : nullptr; }

void TDateTimeEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    QDate d;
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || Typed(d)) return;
    // Once the focus has settled where it went, it is taken back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QDate still;
            if (Typed(still)) return;
            MessageDlg(NotADate(displayText()), TMsgDlgType::mtError, mbOK);
            setFocus(Qt::OtherFocusReason);
            selectAll();
        },
        Qt::QueuedConnection);
}

// As a Windows masked edit: a click into a blank box puts the cursor at the
// day, into a filled one selects the day, the month or the year clicked.
void TDateTimeEdit::mousePressEvent(QMouseEvent* e) {
    typedDigits_.clear();
    QLineEdit::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (IsEmpty()) return setCursorPosition(0);
    const int at = cursorPosition();
    if (at <= 2) setSelection(0, 2);
    else if (at <= 5) setSelection(3, 2);
    else setSelection(6, 4);
}

void TDateTimeEdit::focusInEvent(QFocusEvent* e) {
    typedDigits_.clear();
    QLineEdit::focusInEvent(e);
}

void TDateTimeEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) return ShowCalendar();
    const QString key = e->text();
    const bool moves = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Left ||
                       e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End;
    if (key.size() == 1 && key[0].isDigit()) typedDigits_ += key;
    else if (moves || (!key.isEmpty() && key != u"/")) typedDigits_.clear();
    QLineEdit::keyPressEvent(e);
    // The mask would have spread the digits from the part clicked on.
    if (typedDigits_.size() < 8) return;
    setText(typedDigits_.left(2) + u'/' + typedDigits_.mid(2, 2) + u'/' + typedDigits_.mid(4, 4));
    setCursorPosition(int(text().size()));
    typedDigits_.clear();
}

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
    // The value goes into the field at once; an emptied box empties it.
    OnChange = [this](QObject*) {
        if (refreshing_) return;
        TField* f = link_.Field();
        if (!f) return;
        if (IsEmpty()) {
            if (!f->IsNull()) link_.Write(QVariant());
        } else if (f->IsNull() || DateOf(f->AsDateTime()) != Date()) {
            link_.Write(QDateTime(ToQDate(Date()), QTime(0, 0)));
        }
    };
}

void CheckTypedBoxes(QWidget& window) {
    for (TDataGrid* grid : ChildrenOfClass<TDataGrid>(window)) grid->CheckTyped();
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {  // the editors have no meta-object of their own
        if (!edit->isEnabled() || !edit->isVisibleTo(&window)) continue;
        if (auto* data = dynamic_cast<TDBDateTimeEdit*>(edit)) data->CheckTyped(true);
        else if (auto* box = dynamic_cast<TDBEdit*>(edit)) box->CheckTyped();
    }
}

void TDBDateTimeEdit::SetField(TDataSet* dataSet, const QString& fieldName) {
    link_.Bind(dataSet, fieldName, [this] {
        TField* f = link_.Field();
        refreshing_ = true;
        if (f && !f->IsNull()) SetDate(f->AsDateTime());
        else Clear();
        refreshing_ = false;
    });
}

void TDBText::SetField(TDataSet* dataSet, const QString& fieldName) {
    link_.Bind(dataSet, fieldName, [this] {
        TField* f = link_.Field();
        SetCaption(f ? ShownText(*f) : QString());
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

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : TComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) { Guarded([&] { Choose(index); }); });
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
        if (keys_[i].toDouble() == key.toDouble() && key.isValid()) return Choose(i);
    setCurrentIndex(-1);
}

// The list's rows are the items in order: the chosen one becomes its current row.
void TDBLookupComboBox::Choose(int index) {
    setCurrentIndex(index);
    if (TDataSet* list = list_.ActiveDataSet(); list && list->RecNo() != index + 1) list->SetRecNo(index + 1);
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (OnChange) Guarded([&] { OnChange(this); });
    });
}

TTabSheet* TPageControl::AddSheet(const char* name, const QString& caption) {
    auto* sheet = Named(new TTabSheet(this), name);
    // Every page counts while hidden, so the control opens as wide as its
    // widest and keeps its size as the pages are shown.
    QSizePolicy policy = sheet->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    sheet->setSizePolicy(policy);
    addTab(sheet, caption);
    return sheet;
}
