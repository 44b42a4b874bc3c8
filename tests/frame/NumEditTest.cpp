#include "frame/NumEdit.h"

#include "platform/ui/Interaction.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Beeps counted by a scripted interaction service for the test's life.
struct ScriptedUi {
    TScriptedInteraction* service = new TScriptedInteraction;
    TInteractionScope scope{std::unique_ptr<TInteraction>(service)};
};

constexpr int End = -1;  // caret at the end of the text
constexpr int All = -2;  // the whole text selected

void PlaceCaret(TNumEdit& box, int caret) {
    if (caret == All) box.selectAll();
    else box.setCursorPosition(caret == End ? int(box.text().size()) : caret);
}

struct KeyCase {
    const char* what;
    int decimals;
    const char* text;
    int caret;
    const char* keys;  // "\b" is Backspace, "\r" Enter
    const char* expected;
    int beeps;
};

TEST(NumEdit, FiltersTypedKeys) {
    const KeyCase cases[] = {
        {"decimals beyond the count beep", 2, "", 0, "12,345", "12,34", 1},
        {"a point is the decimal comma", 2, "", 0, "12.3", "12,3", 0},
        {"no separator without decimals (comma)", 0, "", 0, "1,2", "12", 1},
        {"no separator without decimals (point)", 0, "", 0, "1.2", "12", 1},
        {"letters, blanks and Enter beep", 2, "12", End, "a \r", "12", 3},
        {"minus goes in front of a positive value", 2, "12,5", End, "-", "-12,5", 0},
        {"a second minus takes it away", 2, "12,5", End, "--", "12,5", 0},
        {"minus at the start of a negative value", 2, "-5", 0, "-", "5", 0},
        {"minus on zero does nothing", 2, "0", End, "-", "0", 0},
        {"minus keeps the caret's distance from the end", 2, "123", 1, "-9", "-1923", 0},
        {"minus over the whole text replaces it", 2, "12,5", All, "-3", "-3", 0},
        {"nothing in front of the minus sign", 2, "-5", 0, "1", "-5", 1},
        {"a digit over the whole text replaces it", 2, "-5", All, "1", "1", 0},
        {"a digit inside full decimals pushes the last one out", 2, "12,34", 3, "9", "12,93", 0},
        {"a second separator jumps behind the first", 2, "12,34", 0, ",5", "12,53", 0},
        {"a separator cuts the text to the decimals behind it", 2, "12345", 1, ",", "1,23", 0},
        {"Backspace at the end of full decimals", 2, "12,34", End, "\b", "12,3", 0},
    };
    for (const auto& c : cases) {
        ScriptedUi ui;
        TNumEdit box;
        box.SetDecimals(c.decimals);
        box.setText(QString::fromUtf8(c.text));
        PlaceCaret(box, c.caret);
        QTest::keyClicks(&box, QString::fromUtf8(c.keys));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(ui.service->Beeps(), c.beeps) << c.what;
    }
}

TEST(NumEdit, TakesTheClipboardKeysAndRefusesOtherCtrlKeys) {
    ScriptedUi ui;
    TNumEdit box;
    box.setText(QStringLiteral("12,5"));
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12,5"));
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QString());
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("12,5"));
    EXPECT_EQ(ui.service->Beeps(), 0);

    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("12,5"));
    EXPECT_EQ(ui.service->Beeps(), 2);
}

TEST(NumEdit, OnKeyPressSeesTheKeyFirst) {
    ScriptedUi ui;
    TNumEdit box;
    QString seen;
    box.OnKeyPress = [&](QChar& key) {
        seen += key;
        if (key == u'x') key = u'.';
        if (key == u'q') key = QChar();
    };
    QTest::keyClicks(&box, QStringLiteral("1xq5"));
    EXPECT_EQ(seen, QStringLiteral("1xq5"));
    EXPECT_EQ(box.text(), QStringLiteral("1,5"));
    EXPECT_EQ(ui.service->Beeps(), 0);
}

TEST(NumEdit, ReadsTheValueFromTheText) {
    const std::pair<const char*, double> cases[] = {
        {"12,34", 12.34}, {"-1.234,5", -1234.5}, {"", 0},   {"-", 0},       {",5", 0.5},
        {"1,2,3", 1.23},  {"1 234", 1234},       {"abc", 0}, {"-0,00", 0}, {"NumEdit1", 1},
    };
    TNumEdit box;
    box.setObjectName(QStringLiteral("NumEdit1"));
    for (const auto& [text, value] : cases) {
        box.setText(QString::fromUtf8(text));
        EXPECT_DOUBLE_EQ(box.Value(), value) << text;
    }
}

TEST(NumEdit, WritesTheValueInFixedNotation) {
    TNumEdit box;
    EXPECT_EQ(box.Decimals(), 2);
    EXPECT_EQ(box.Alignment(), Qt::AlignRight);
    EXPECT_TRUE(box.ShowSeparator());

    box.SetValue(1234.5);
    EXPECT_EQ(box.text(), QStringLiteral("1234,50"));
    box.SetValue(-2.675);
    EXPECT_EQ(box.text(), QStringLiteral("-2,68"));
    box.SetDecimals(3);
    EXPECT_EQ(box.text(), QStringLiteral("-2,680"));
    box.SetDecimals(0);
    EXPECT_EQ(box.text(), QStringLiteral("-3"));
}

struct DisplayCase {
    double value;
    int decimals;
    bool separator;
    const char* shown;
};

TEST(NumEdit, ShowsTheNumberFormattedWithoutTheFocus) {
    const DisplayCase cases[] = {
        {1234.5, 2, true, "1.234,50"},  {1234.5, 2, false, "1234,50"}, {1234567, 0, true, "1.234.567"},
        {-1234.5, 1, true, "-1.234,5"}, {0, 2, true, "0,00"},
    };
    TNumEdit box;
    for (const auto& c : cases) {
        box.SetDecimals(c.decimals);
        box.SetShowSeparator(c.separator);
        box.SetValue(c.value);
        EXPECT_EQ(box.DisplayText(), QString::fromUtf8(c.shown)) << c.value;
    }
    // What was typed stays the text; only the display is formatted.
    box.SetDecimals(2);
    box.SetShowSeparator(true);
    box.setText(QStringLiteral("1234,5"));
    EXPECT_EQ(box.DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(box.text(), QStringLiteral("1234,5"));
}

// The box and a second control in a shown, active window; the second has
// the focus.
class NumEditInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box = new TNumEdit);
        layout->addWidget(other = new QLineEdit);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        box->OnExit = [this](QObject* sender) {
            EXPECT_EQ(sender, box);
            ++exits;
        };
    }

    void Focus() {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
    }

    ScriptedUi ui;
    QWidget window;
    TNumEdit* box = nullptr;
    QLineEdit* other = nullptr;
    int exits = 0;
};

TEST_F(NumEditInWindow, EnteringShowsThePlainNumberAllSelected) {
    box->setText(QStringLiteral("1.234,5"));
    int enters = 0;
    box->OnEnter = [&](QObject*) { ++enters; };
    Focus();
    EXPECT_EQ(box->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_EQ(enters, 1);

    QTest::keyClicks(box, QStringLiteral("1234,5"));
    EXPECT_EQ(box->text(), QStringLiteral("1234,5"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(box->DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(exits, 1);
}

TEST_F(NumEditInWindow, AClickThatGivesTheFocusSelectsAll) {
    box->SetValue(12.5);
    other->setFocus();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), QStringLiteral("12,50"));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
}

// A box still at its "0", right-aligned as the cheque form's, clicked in
// its empty left part once it has the focus: typing replaces the "0".
TEST_F(NumEditInWindow, AClickIntoABoxHoldingOnlyItsZeroSelectsIt) {
    box->SetAlignment(Qt::AlignRight);
    box->SetValue(0);
    Focus();
    box->deselect();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QTest::keyClicks(box, QStringLiteral("237"));
    EXPECT_EQ(box->text(), QStringLiteral("237"));
}

struct RangeCase {
    double min, max, value;
    bool passes;
};

TEST_F(NumEditInWindow, KeepsTheFocusWhileOutOfRange) {
    const RangeCase cases[] = {
        {0, 0, -99, true}, {1, 10, 5, true},  {1, 10, 1, true},   {1, 10, 10, true},
        {1, 10, 11, false}, {1, 10, 0, false}, {1, 0, 1, false}, {-5, 0, -3, true},
    };
    for (const auto& c : cases) {
        box->MinValue = c.min;
        box->MaxValue = c.max;
        box->SetValue(c.value);
        int outOfRange = 0;
        box->OnOutOfRange = [&](TNumEdit& sender) {
            EXPECT_EQ(&sender, box);
            ++outOfRange;
        };
        exits = 0;
        Focus();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->hasFocus(), !c.passes) << c.value;
        EXPECT_EQ(exits, c.passes ? 1 : 0) << c.value;
        EXPECT_EQ(outOfRange, c.passes ? 0 : 1) << c.value;
        if (!c.passes) EXPECT_EQ(box->selectedText(), box->text()) << c.value;
        box->MinValue = box->MaxValue = 0;
        other->setFocus();
    }
    EXPECT_EQ(ui.service->Beeps(), 0);
}

TEST_F(NumEditInWindow, BeepsOutOfRangeWithoutAHandler) {
    box->MinValue = 1;
    box->MaxValue = 10;
    Focus();
    QTest::keyClicks(box, QStringLiteral("11"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(ui.service->Beeps(), 1);
    EXPECT_EQ(exits, 0);

    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
}

TEST_F(NumEditInWindow, ABoxOutOfRangeKeepsTheFocusFromAnotherOne) {
    auto* second = new TNumEdit;
    window.layout()->addWidget(second);
    second->show();
    QWidget::setTabOrder(box, second);
    second->MinValue = 1;
    second->MaxValue = 10;
    int secondOutOfRange = 0;
    second->OnOutOfRange = [&](TNumEdit&) { ++secondOutOfRange; };
    box->MinValue = 1;
    box->MaxValue = 10;
    box->SetValue(20);
    Focus();
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(ui.service->Beeps(), 1);
    EXPECT_EQ(secondOutOfRange, 0);
}

TEST_F(NumEditInWindow, AnotherWindowTakingTheFocusDoesNotLeaveTheBox) {
    box->MinValue = 1;
    box->MaxValue = 10;
    Focus();
    QTest::keyClicks(box, QStringLiteral("11"));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(box->DisplayText(), QStringLiteral("11,00"));
    EXPECT_EQ(ui.service->Beeps(), 0);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("11"));
}

TEST_F(NumEditInWindow, TheWindowsShortCutsComeBeforeTheBox) {
    int zooms = 0;
    auto* zoom = new QAction(&window);
    zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    window.addAction(zoom);
    QObject::connect(zoom, &QAction::triggered, [&] { ++zooms; });
    Focus();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(ui.service->Beeps(), 0);
}

}  // namespace
