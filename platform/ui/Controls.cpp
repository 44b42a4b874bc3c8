#include "platform/ui/Controls.h"

#include "platform/ui/Guard.h"

#include <QHBoxLayout>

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

void TEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (OnEnter) Guarded([this] { OnEnter(this); });
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (OnExit) Guarded([this] { OnExit(this); });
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
    form_->addAction(item);
    return item;
}
