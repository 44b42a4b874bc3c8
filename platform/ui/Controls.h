#pragma once
// The controls the forms are built from, with the names and events the
// forms' code uses. Each control's objectName is its component name.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The children that are of one of our classes. Qt's findChildren matches by
// meta-object, and a class of ours without Q_OBJECT shares its Qt base's.
template <typename T>
QList<T*> ChildrenOfClass(const QObject& parent, Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
    QList<T*> found;
    for (QObject* child : parent.findChildren<QObject*>(options))
        if (T* ours = dynamic_cast<T*>(child)) found.push_back(ours);
    return found;
}

using TNotifyEvent = std::function<void(QObject* sender)>;

// Gives a control its component name.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A button: OnClick runs when the user clicks it (through the handler
// guard) or when code calls Click (the caller sees its errors).
template <typename Base>
class TClickable : public Base {
public:
    explicit TClickable(QWidget* parent = nullptr);
    TNotifyEvent OnClick;
    QString Caption() const { return Base::text(); }
    void SetCaption(const QString& caption) { Base::setText(caption); }
    QString Hint() const { return Base::toolTip(); }
    void SetHint(const QString& hint) { Base::setToolTip(hint); }
    void Click() {
        if (OnClick && Base::isEnabled()) OnClick(this);
    }
};

using TButton = TClickable<QPushButton>;
// A flat tool-bar button.
class TSpeedButton : public TClickable<QToolButton> {
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
};

class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent = nullptr, const QColor& color = Qt::white);
};

// A line along the bottom of a panel.
class TBevel : public QFrame {
public:
    explicit TBevel(QWidget* parent = nullptr);
};

// A row of buttons of one height, each as wide as the bar's button size or
// as its caption needs.
class TToolBar : public QFrame {
public:
    TToolBar(QWidget* parent, QSize buttonSize);
    template <typename B>
    B* Add(B* button) {
        button->setFixedHeight(buttonSize_.height());
        button->setMinimumWidth(buttonSize_.width());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        AddWidget(button);
        return button;
    }
    void AddWidget(QWidget* widget);

private:
    QSize buttonSize_;
};

class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

// Edits hear their exit and enter like the platform's: OnExit runs when the
// focus leaves for another place, OnEnter when it comes in from one; a
// window losing or gaining the focus (a message box, closing the form)
// runs neither. OnChange runs whenever the text changes.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);
    TNotifyEvent OnEnter, OnExit, OnChange;
    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
    QString Text() const { return toPlainText(); }
    void SetText(const QString& t) { setPlainText(t); }
};

class TCheckBox : public QCheckBox {
public:
    explicit TCheckBox(QWidget* parent = nullptr);
    TNotifyEvent OnClick;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
};

class TRadioButton : public QRadioButton {
public:
    explicit TRadioButton(QWidget* parent = nullptr) : QRadioButton(parent) {}
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
};

// A pick-only list.
class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    QString Text() const { return currentText(); }
};

// A list of texts; a sorted one keeps its items in alphabetical order,
// without regard to case.
// The items separated by commas, an item that holds a blank, a comma or a
// double quote in double quotes (embedded ones doubled).
QString CommaTextOf(const QStringList& items);

class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget* parent = nullptr, bool sorted = false);
    TNotifyEvent OnDblClick;

    QStringList Items() const;
    void SetItems(const QStringList& items);
    void Add(const QString& item);
    // An item shown as its text that stands for another value.
    void Add(const QString& item, const QString& value);
    // What item i stands for: its value, its text when it was given none.
    QString Value(int i) const;
    QStringList Values() const;
    int IndexOf(const QString& item) const;  // without regard to case; -1 when absent
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int i) { setCurrentRow(i); }
    // CommaTextOf the items. Read back, unquoted items end at a comma or a blank.
    QString CommaText() const { return CommaTextOf(Items()); }
    void SetCommaText(const QString& text);

private:
    int PlaceOf(const QString& text) const;
    bool sorted_;
};

// A menu item: its short cut works anywhere in its form, or, in the menu
// of a control, while the focus is in that control.
class TMenuItem : public QAction {
public:
    TMenuItem(QWidget* form, const QString& caption, const QKeySequence& shortCut);
    TNotifyEvent OnClick;
    void Click() {
        if (OnClick && isEnabled()) OnClick(this);
    }
};

class TPopupMenu : public QMenu {
public:
    // The form's menu has its short cuts anywhere in the form; any other
    // menu's work once it is attached to a control.
    explicit TPopupMenu(QWidget* form, bool formMenu = true) : QMenu(form), form_(form), formMenu_(formMenu) {}
    TMenuItem* Add(const char* name, const QString& caption, const QKeySequence& shortCut);
    // Makes this the control's menu: it opens on a right click, and a key
    // pressed in the control or inside it goes first to the menu of the
    // nearest control that has one, then to the form's short cuts.
    void AttachTo(QWidget* control);

private:
    QWidget* form_;
    bool formMenu_;
    QWidget* control_ = nullptr;
};
