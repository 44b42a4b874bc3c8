#pragma once
// A form of the library: a window whose handlers are events bound by name,
// shown modally (ShowModal gives its result) or modelessly. Handlers run
// through the guard. A form is freed with Free or Release, so that its
// destroy handler still sees its controls.

#include "platform/ui/Controls.h"
#include "platform/ui/Interaction.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

enum class TCloseAction { caNone, caHide, caFree };

class TForm : public QDialog {
public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    std::function<void()> OnCreate, OnShow, OnActivate, OnDestroy;
    // The key's character (Enter is '\r', Esc 27, Backspace 8); setting it
    // to 0 drops the key.
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(TCloseAction& action)> OnClose;

    // The form sees keys before its controls.
    void SetKeyPreview(bool preview);

    int Tag = 0;  // free for the form's own use

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    int ShowModal();
    void Show();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    // On a modal form a result other than mrNone closes it.
    void SetModalResult(int result);
    // Asks the form to close: its close query and close handlers run once.
    void Close();
    // Frees the form now, or once the events in hand are done.
    void Free();
    void Release();

    QWidget* ActiveControl() const;
    void SetActiveControl(QWidget* control);
    // Moves the focus to the next control in tab order.
    void SelectNext(bool forward = true);

    // Runs OnCreate, the last step of making a form, unguarded: what it
    // raises is the maker's.
    void Created();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    bool RunCloseHandlers(TCloseAction& action);
    bool PreviewKey(QKeyEvent* e);

    bool keyPreview_ = false;
    bool modal_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
    int modalResult_ = mrNone;
};

// The size wanted, or the screen's available area where that is smaller.
void ResizeWithinScreen(QWidget& window, QSize wanted);

// A window maximised on its screen, sized to it also where no window
// manager maximises it.
void Maximize(QWidget& window);

// Makes a form the way the platform does: constructs it, then runs its
// create handler. A form whose handler raises is freed and the error is
// the caller's, so a half-made form is never shown.
template <typename F, typename... Args>
F* CreateForm(Args&&... args) {
    auto* form = new F(std::forward<Args>(args)...);
    try {
        form->Created();
    } catch (...) {
        form->Free();
        throw;
    }
    return form;
}

// Frees a form when it goes out of scope, also on error.
struct TFormFree {
    void operator()(TForm* form) const { form->Free(); }
};
template <typename F>
using TFormPtr = std::unique_ptr<F, TFormFree>;

// The library's application: owner of the forms it creates, with a Qt
// application made when the host has none.
class TApplication {
public:
    static TApplication& Instance();
    QWidget* Owner();  // the hidden owner window
    void ProcessMessages();
    // Only the waiting repaints, so that the screen is up to date before a
    // slow step.
    void ProcessPaintMessages();
    // When the library is unloaded: the forms it still owns go, and its window.
    void Shutdown();

private:
    QPointer<QWidget> owner_;
};

inline TApplication& Application() { return TApplication::Instance(); }
