#pragma once
// The data-aware and date controls of the grid pack the credit forms use:
// date editors, a lookup box over a dataset, a text and a radio group bound
// to a field, and a page control with its tabs.

#include "platform/core/DateTime.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTabWidget>

// A label with its caption, and a grid column of a field with its title.
TLabel* NewLabel(const QString& caption, QWidget* parent = nullptr);
TGridColumn GridColumn(const QString& fieldName, const QString& caption, int width = 0);

// F3 in the edit clicks the button when the button is enabled.
void F3Clicks(QWidget* edit, TSpeedButton* button);

// A date editor "dd/mm/yyyy" typed as a masked edit: "__/__/____" when
// empty, digits typed fill the day, the month and the year; a click puts
// the cursor at the day of a blank box, or selects the part clicked of a
// filled one; a whole date typed after it (its eight digits, with or
// without the bars) replaces what the box held, wherever the click fell.
// A typed date is kept when the focus leaves; an impossible one
// is refused with a message and the focus stays. The calendar (the button,
// or Alt+Down) opens at the box's date, at today's when the box is blank.
// Its date carries no time.
class TDateTimeEdit : public QLineEdit {
public:
    explicit TDateTimeEdit(QWidget* parent = nullptr);
    // 0 when empty; EConvertError when the text is no date.
    TDateTime Date() const;
    void SetDate(TDateTime date);
    bool IsEmpty() const;
    void Clear();
    // Stops what reads the box while its text is neither blank nor a date,
    // or is blank where a date is required: the box's message, the focus
    // kept in the box, the silent abort.
    void CheckTyped(bool required = false);
    // Opens the calendar; the calendar while it is open.
    void ShowCalendar();
    QCalendarWidget* Calendar() const;
    // A new date, typed whole or picked, or the box emptied.
    TNotifyEvent OnChange;
    QSize minimumSizeHint() const override;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool Typed(QDate& date) const;  // false while the text is neither blank nor a date
    // The digits typed one after the other since the last click or entry.
    QString typedDigits_;
    void TextChanged();
    QFrame* popup_ = nullptr;  // made at its first showing
    QCalendarWidget* calendar_ = nullptr;
    QDate last_;  // the date last heard of, null for blank
};

// The same editor as the forms that may leave a date blank name it.
class TMaskDateEdit : public TDateTimeEdit {
public:
    using TDateTimeEdit::TDateTimeEdit;
};

// Something bound to a field of a dataset; it hears every change.
class TFieldLink {
public:
    TFieldLink() = default;
    TFieldLink(const TFieldLink&) = delete;
    TFieldLink& operator=(const TFieldLink&) = delete;
    void Bind(TDataSet* dataSet, const QString& fieldName, std::function<void()> refresh);
    TField* Field() const;
    TDataSet* DataSet() const { return link_.DataSet(); }
    // Puts the dataset into edit when it browses, then writes the value.
    void Write(const QVariant& value);

private:
    TDataLink link_;
    QString fieldName_;
};

class TDBDateTimeEdit : public TDateTimeEdit {
public:
    explicit TDBDateTimeEdit(QWidget* parent = nullptr);
    void SetField(TDataSet* dataSet, const QString& fieldName);

private:
    TFieldLink link_;
    bool refreshing_ = false;
};

// Stops the save of a record while one of the window's boxes or grid
// cells open to typing holds a text its field refuses, or a date box bound
// to a field holds no date or none (CheckTyped).
void CheckTypedBoxes(QWidget& window);

// A label that shows a field of the current row.
class TDBText : public TLabel {
public:
    explicit TDBText(QWidget* parent = nullptr) : TLabel(parent) {}
    void SetField(TDataSet* dataSet, const QString& fieldName);

private:
    TFieldLink link_;
};

// Items with the value each writes into the field; OnClick runs when the
// user picks one.
class TDBRadioGroup : public QFrame {
public:
    TDBRadioGroup(QWidget* parent, const QStringList& items, const QStringList& values, int columns);
    void SetField(TDataSet* dataSet, const QString& fieldName);
    QString Value() const;  // the picked item's value, empty when none is
    void SetValue(const QString& value);
    TNotifyEvent OnClick;

private:
    TFieldLink link_;
    QList<TRadioButton*> buttons_;
    QStringList values_;
};

// The rows of a dataset by their list field; the key of the chosen one.
// A key set, or an item picked with the mouse or the keys, moves the list
// dataset to its row.
class TDBLookupComboBox : public TComboBox {
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    void SetList(TDataSet* listSource, const QString& keyField, const QString& listField);
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& key);

private:
    void Fill();
    void Choose(int index);
    TDataLink list_;
    QString keyField_, listField_;
    QVariantList keys_;
};

class TTabSheet : public QWidget {
public:
    explicit TTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TPageControl : public QTabWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr);
    TTabSheet* AddSheet(const char* name, const QString& caption);
    void SetTabVisible(TTabSheet* sheet, bool visible) { setTabVisible(indexOf(sheet), visible); }
    TTabSheet* ActivePage() const { return static_cast<TTabSheet*>(currentWidget()); }
    void SetActivePage(TTabSheet* sheet) { setCurrentWidget(sheet); }
    TNotifyEvent OnChange;
};
