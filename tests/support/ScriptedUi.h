#pragma once
// Tests of forms answer their dialogs from a script; a dialog nothing
// expected fails the test with its text.

#include "platform/ui/Interaction.h"

#include <QApplication>
#include <QTest>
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
