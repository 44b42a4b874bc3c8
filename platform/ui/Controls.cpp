#include "platform/ui/Controls.h"

#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

namespace {

const char* const MenuOfControl = "TPopupMenu";

QKeySequence KeyOf(const QKeyEvent* e) {
    const Qt::Key key = e->key() == Qt::Key_Enter ? Qt::Key_Return : Qt::Key(e->key());
    return QKeySequence(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, key));
}

// The enabled item for the key in the menu of the control or of the
// nearest control around it that has one.
TMenuItem* MenuItemFor(QWidget* focus, const QKeySequence& key) {
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* menu = dynamic_cast<TPopupMenu*>(w->property(MenuOfControl).value<QObject*>());
        if (!menu) continue;
        for (QAction* action : menu->actions())
            if (auto* item = dynamic_cast<TMenuItem*>(action); item && item->isEnabled() && item->shortcut() == key)
                return item;
    }
    return nullptr;
}

// Claims a key that a control's menu knows before the form's short cuts see
// it, and clicks the item when the key arrives.
class TControlMenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget != QApplication::focusWidget()) return false;
        TMenuItem* item = MenuItemFor(widget, KeyOf(static_cast<QKeyEvent*>(e)));
        if (!item) return false;
        e->accept();
        if (e->type() == QEvent::KeyPress) item->trigger();
        return true;
    }
};

}  // namespace

template <typename Base>
TClickable<Base>::TClickable(QWidget* parent) : Base(parent) {
    QObject::connect(this, &Base::clicked, this, [this] { Guarded([this] { Click(); }); });
}

template class TClickable<QPushButton>;
template class TClickable<QToolButton>;

TSpeedButton::TSpeedButton(QWidget* parent) : TClickable<QToolButton>(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
}

TPanel::TPanel(QWidget* parent, const QColor& color) : QFrame(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

TBevel::TBevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

TToolBar::TToolBar(QWidget* parent, QSize buttonSize) : QFrame(parent), buttonSize_(buttonSize) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch();
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void TToolBar::AddWidget(QWidget* widget) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->count() - 1, widget);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) Guarded([this] { OnChange(this); });
    });
}

namespace {

bool WindowSwitch(const QFocusEvent* e) {
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

}  // namespace

void TEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (OnEnter && !WindowSwitch(e)) Guarded([this] { OnEnter(this); });
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (OnExit && !WindowSwitch(e)) Guarded([this] { OnExit(this); });
}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick) Guarded([this] { OnClick(this); });
    });
}

TMenuItem::TMenuItem(QWidget* form, const QString& caption, const QKeySequence& shortCut) : QAction(caption, form) {
    setShortcut(shortCut);
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this] { Guarded([this] { Click(); }); });
}

TMenuItem* TPopupMenu::Add(const char* name, const QString& caption, const QKeySequence& shortCut) {
    auto* item = Named(new TMenuItem(form_, caption, shortCut), name);
    addAction(item);
    if (formMenu_ && !control_) form_->addAction(item);
    return item;
}

void TPopupMenu::AttachTo(QWidget* control) {
    // Owned by the library's window, so that it goes when the host unloads
    // the library rather than stay on the host's application with its code gone.
    static QPointer<TControlMenuKeys> keys;
    if (!keys) {
        keys = new TControlMenuKeys(Application().Owner());
        qApp->installEventFilter(keys);
    }
    control_ = control;
    control->setProperty(MenuOfControl, QVariant::fromValue<QObject*>(this));
    for (QAction* action : actions()) form_->removeAction(action);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { exec(control_->mapToGlobal(at)); });
}

TListBox::TListBox(QWidget* parent, bool sorted) : QListWidget(parent), sorted_(sorted) {
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnDblClick) Guarded([this] { OnDblClick(this); });
    });
}

QStringList TListBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << item(i)->text();
    return items;
}

void TListBox::SetItems(const QStringList& items) {
    clear();
    for (const QString& i : items) Add(i);
}

int TListBox::PlaceOf(const QString& text) const {
    int at = count();
    if (sorted_)
        for (at = 0; at < count() && item(at)->text().compare(text, Qt::CaseInsensitive) <= 0; ++at) {
        }
    return at;
}

void TListBox::Add(const QString& text) { insertItem(PlaceOf(text), text); }

void TListBox::Add(const QString& text, const QString& value) {
    auto* added = new QListWidgetItem(text);
    added->setData(Qt::UserRole, value);
    insertItem(PlaceOf(text), added);
}

QString TListBox::Value(int i) const {
    const QVariant value = item(i)->data(Qt::UserRole);
    return value.isValid() ? value.toString() : item(i)->text();
}

QStringList TListBox::Values() const {
    QStringList values;
    for (int i = 0; i < count(); ++i) values << Value(i);
    return values;
}

int TListBox::IndexOf(const QString& text) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString CommaTextOf(const QStringList& items) {
    QStringList parts;
    for (const QString& i : items) {
        const bool quote = i.isEmpty() || std::any_of(i.begin(), i.end(), [](QChar c) {
                               return c <= u' ' || c == u',' || c == u'"';
                           });
        parts << (quote ? u'"' + QString(i).replace(u'"', QStringLiteral("\"\"")) + u'"' : i);
    }
    return parts.join(u',');
}

void TListBox::SetCommaText(const QString& text) {
    QStringList items;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i] <= u' ') ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        QString item;
        if (text[i] == u'"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] != u'"') item += text[i];
                else if (i + 1 < text.size() && text[i + 1] == u'"') item += text[++i];
                else break;
            }
            ++i;
        } else {
            for (; i < text.size() && text[i] > u' ' && text[i] != u','; ++i) item += text[i];
        }
        items << item;
        skipBlanks();
        if (i < text.size() && text[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    SetItems(items);
}
