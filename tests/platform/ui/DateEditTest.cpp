// The date editor typed into as a clerk types: keys, then the focus leaves.

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DataControls.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUi.h"

#include <QTest>
#include <QVBoxLayout>

namespace {

class DateEditTest : public ::testing::Test {
protected:
    DateEditTest() : data(new TMaskDateEdit(&window)), outro(new TEdit(&window)) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(data);
        layout->addWidget(outro);
    }
    void SetUp() override {
        ShowActive(window);
        data->setFocus();
    }
    void TearDown() override { SetClock({}); }

    // The keys typed into the box, then Tab to the next control.
    void DigitaESai(const QString& teclas) {
        QTest::keyClicks(data, teclas);
        QTest::keyClick(data, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    ScriptedUi ui;
    QWidget window;
    TMaskDateEdit* data;
    TEdit* outro;
};

TEST_F(DateEditTest, ABlankBoxShowsItsMaskAndIsEmpty) {
    EXPECT_EQ(data->displayText(), "__/__/____");
    EXPECT_TRUE(data->IsEmpty());
    EXPECT_EQ(data->Date(), 0);
    DigitaESai("");
    EXPECT_TRUE(outro->hasFocus()) << "a blank box is let go";
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

TEST_F(DateEditTest, ATypedDateIsKeptWhenTheFocusLeaves) {
    for (const char* teclas : {"17122026", "17/12/2026", "1712/2026"}) {
        data->Clear();
        data->setFocus();
        DigitaESai(teclas);
        EXPECT_TRUE(outro->hasFocus()) << teclas;
        EXPECT_EQ(data->displayText(), "17/12/2026") << teclas;
        EXPECT_EQ(data->Date(), EncodeDate(2026, 12, 17)) << teclas;
    }
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

// A click, as a clerk gives it before typing: into a blank box at the year's
// place, the digits still start at the day; into a filled one, the part
// clicked is typed over, and a whole date typed, with or without its bars,
// replaces what the box held wherever the click fell.
TEST_F(DateEditTest, AClickPutsTheCursorAtTheDayOfABlankBoxAndSelectsThePartOfAFilledOne) {
    struct Caso {
        const char *antes, *ondeClica, *teclas, *depois;
    };
    const Caso casos[] = {
        {"", "__/__/20", "17122026", "17/12/2026"},
        {"16/12/2026", "16/1", "01", "16/01/2026"},
        {"16/12/2026", "16/12/20", "2027", "16/12/2027"},
        {"16/12/2026", "1", "31", "31/12/2026"},
        {"16/12/2026", "1", "01122026", "01/12/2026"},
        {"16/12/2026", "16/1", "01122026", "01/12/2026"},
        {"16/12/2026", "16/12/20", "01122026", "01/12/2026"},
        {"16/12/2026", "16/12/202", "01/12/2026", "01/12/2026"},
        {"16/12/2026", "16/12/2026", "01122026", "01/12/2026"},
    };
    for (const Caso& c : casos) {
        data->setText(QString::fromLatin1(c.antes));
        outro->setFocus();
        const int x = data->contentsRect().left() + data->textMargins().left() + 2 +
                      data->fontMetrics().horizontalAdvance(QString::fromLatin1(c.ondeClica));
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(x, data->height() / 2));
        ASSERT_TRUE(data->hasFocus()) << c.ondeClica;
        DigitaESai(QString::fromLatin1(c.teclas));
        EXPECT_EQ(data->displayText(), c.depois) << c.antes << " " << c.ondeClica;
    }
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
}

TEST_F(DateEditTest, AnImpossibleDateIsRefusedAndTheFocusStays) {
    for (const char* teclas : {"31022026", "29022027", "31042026", "1713", "00012026"}) {
        data->Clear();
        data->setFocus();
        const qsizetype antes = ui.Script().Messages().size();
        DigitaESai(teclas);
        ASSERT_EQ(ui.Script().Messages().size(), antes + 1) << teclas;
        EXPECT_TRUE(ui.Script().Messages().last().contains("não é uma data válida")) << teclas;
        EXPECT_EQ(ui.Script().Dialogs().back().type, TMsgDlgType::mtError);
        EXPECT_TRUE(data->hasFocus()) << teclas;
        EXPECT_THROW(data->Date(), EConvertError) << teclas;
    }
    EXPECT_TRUE(ui.Script().Messages()[0].startsWith("\"31/02/2026\""));
}

TEST_F(DateEditTest, TheChangeIsHeardOnceADateIsWholeAndWhenTheBoxIsEmptied) {
    QStringList ouvidas;
    data->OnChange = [&](QObject*) { ouvidas << (data->IsEmpty() ? QStringLiteral("vazia") : DateToStr(data->Date())); };
    QTest::keyClicks(data, "1612202");
    EXPECT_TRUE(ouvidas.isEmpty());
    QTest::keyClicks(data, "6");
    data->Clear();
    EXPECT_EQ(ouvidas, (QStringList{"16/12/2026", "vazia"}));
}

TEST_F(DateEditTest, TheCalendarOpensAtTodayWhenBlankOrAtTheBoxsDateInPortuguese) {
    SetClock([] { return EncodeDate(2026, 12, 17) + 0.5; });
    data->ShowCalendar();
    ASSERT_NE(data->Calendar(), nullptr);
    EXPECT_EQ(data->Calendar()->selectedDate(), QDate(2026, 12, 17));
    EXPECT_EQ(data->Calendar()->locale().monthName(12), "dezembro");
    data->Calendar()->clicked(QDate(2026, 12, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(data->Calendar(), nullptr) << "a pick closes it";
    EXPECT_EQ(data->displayText(), "03/12/2026");

    QTest::keyClick(data, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(data->Calendar(), nullptr);
    EXPECT_EQ(data->Calendar()->selectedDate(), QDate(2026, 12, 3));
}

}  // namespace
