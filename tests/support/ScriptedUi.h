#pragma once
// Tests of forms answer their dialogs from a script; a dialog nothing
// expected fails the test with its text.

#include "platform/ui/Interaction.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

class ScriptedUi {
public:
    ScriptedUi() : script_(new TScriptedInteraction), scope_(std::unique_ptr<TInteraction>(script_)) {
        script_->OnUnexpected = [](const QString& text) { ADD_FAILURE() << "unexpected dialog: " << text.toStdString(); };
    }
    TScriptedInteraction& Script() { return *script_; }

private:
    TScriptedInteraction* script_;
    TInteractionScope scope_;
};

// Shows a window and waits until it has the focus.
inline void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Presses a key on the widget that has the focus.
inline void PressOnFocus(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

// Runs open, which shows the dialog modally, and the steps once the dialog
// is up; a dialog the steps leave open is cancelled. Gives open's result.
template <typename Open, typename Steps>
auto WhileShown(TForm& dialog, Open open, Steps steps) {
    QTimer timer;  // goes with this call, so a dialog that closed by itself leaves nothing behind
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        QCoreApplication::sendPostedEvents();  // a dialog that closes itself as it shows is gone now
        if (!dialog.isVisible()) return;
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        steps();
        if (dialog.isVisible()) dialog.SetModalResult(mrCancel);
    });
    timer.start(0);
    return open();
}

// As WhileShown, for a dialog of type D that open makes and shows itself:
// the steps get it once it is the modal window.
template <typename D, typename Open, typename Steps>
auto WhileModal(Open open, Steps steps) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer.stop();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        steps(*dialog);
        if (dialog->isVisible()) dialog->SetModalResult(mrCancel);
    });
    timer.start(0);
    return open();
}
