#include "platform/ui/Form.h"

#include "platform/ui/Guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

TForm::TForm(QWidget* owner) : QDialog(owner ? owner : Application().Owner()) {}

TForm::~TForm() {
    if (keyPreview_ && qApp) qApp->removeEventFilter(this);
}

void TForm::Created() {
    if (OnCreate) OnCreate();
}

void TForm::SetKeyPreview(bool preview) {
    if (preview == keyPreview_) return;
    keyPreview_ = preview;
    if (preview) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

int TForm::ShowModal() {
    modal_ = true;
    modalResult_ = mrNone;
    exec();
    modal_ = false;
    return modalResult_;
}

void TForm::Show() {
    modal_ = false;
    show();
    raise();
}

bool TForm::RunCloseHandlers(TCloseAction& action) {
    bool canClose = true;
    if (OnCloseQuery) Guarded([&] { OnCloseQuery(canClose); });
    if (!canClose) return false;
    action = TCloseAction::caHide;
    if (OnClose) Guarded([&] { OnClose(action); });
    return action != TCloseAction::caNone;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (!modal_ || result == mrNone) return;
    // While it is being shown the modal loop has not begun: the form closes
    // as soon as it has.
    if (showing_) {
        QMetaObject::invokeMethod(this, [this, result] { SetModalResult(result); }, Qt::QueuedConnection);
        return;
    }
    TCloseAction action;
    if (!RunCloseHandlers(action)) {
        modalResult_ = mrNone;
        return;
    }
    done(result);
    if (action == TCloseAction::caFree) Release();
}

void TForm::Close() {
    if (modal_) return SetModalResult(mrCancel);
    TCloseAction action;
    if (!RunCloseHandlers(action)) return;
    hide();
    if (action == TCloseAction::caFree) Release();
}

void TForm::Free() {
    if (!destroyed_ && OnDestroy) Guarded(OnDestroy);
    destroyed_ = true;
    delete this;
}

void TForm::Release() { deleteLater(); }

QWidget* TForm::ActiveControl() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus) ? focus : nullptr;
}

void TForm::SetActiveControl(QWidget* control) {
    if (control) control->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = ActiveControl()) focus->clearFocus();
}

void TForm::SelectNext(bool forward) {
    QWidget* from = ActiveControl();
    QWidget* w = from ? from : this;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return;
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!OnShow || e->spontaneous()) return;
    showing_ = true;
    Guarded(OnShow);
    showing_ = false;
}

void TForm::closeEvent(QCloseEvent* e) {
    // The window's own close button: one close, through the handlers.
    e->ignore();
    Close();
}

void TForm::reject() { Close(); }

void TForm::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc mean nothing to a form of the platform by themselves.
    QWidget::keyPressEvent(e);
}

bool TForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && OnActivate) Guarded(OnActivate);
    if (e->type() == QEvent::DeferredDelete && !destroyed_) {
        destroyed_ = true;
        if (OnDestroy) Guarded(OnDestroy);
    }
    return QDialog::event(e);
}

namespace {

QChar KeyChar(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    default: return e->text().isEmpty() ? QChar() : e->text()[0];
    }
}

}  // namespace

bool TForm::PreviewKey(QKeyEvent* e) {
    QChar key = KeyChar(e);
    if (key.isNull() || !OnKeyPress) return false;
    const QChar original = key;
    Guarded([&] { OnKeyPress(key); });
    if (key == original) return false;
    if (!key.isNull()) {
        QKeyEvent replaced(QEvent::KeyPress, 0, e->modifiers(), QString(key));
        QApplication::sendEvent(QApplication::focusWidget(), &replaced);
    }
    return true;
}

bool TForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || watched != QApplication::focusWidget()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    return PreviewKey(static_cast<QKeyEvent*>(e));
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    window.resize(screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted);
}

void Maximize(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) window.setGeometry(screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

// ---------------------------------------------------------------- application

TApplication& TApplication::Instance() {
    static TApplication app;
    return app;
}

namespace {

// Qt's own dialogs and buttons speak Portuguese: its Brazilian translation,
// unless the host gave Qt a translation of its own.
void TranslateQt(QObject* owner) {
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancel") return;
    auto* qt = new QTranslator(owner);
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

}  // namespace

QWidget* TApplication::Owner() {
    if (!qApp) {
        static int argc = 1;
        static char name[] = "tarvelo";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    if (!owner_) {
        owner_ = new QWidget(nullptr, Qt::Tool);
        TranslateQt(owner_);
    }
    return owner_;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::ProcessPaintMessages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

void TApplication::Shutdown() {
    // A host that ended without LibExit has taken the application with it;
    // its windows are gone, and the objects left go with the process.
    if (!owner_ || !qApp) return;
    for (TForm* form : ChildrenOfClass<TForm>(*owner_, Qt::FindDirectChildrenOnly)) form->Free();
    delete owner_;
}
