#include "frame/forms/U_Preview.h"
#include "platform/report/QuickRep.h"
#include "support/Captions.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"
#include "support/TestImages.h"

#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {

// A report of several pages whose BeforePrint counts its layouts.
class PreviewTest : public HostDbTest {
protected:
    PreviewTest() {
        host->Exec("CREATE TABLE TORVA.NUMERO (N NUMBER(5));"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                   "INSERT INTO TORVA.NUMERO SELECT i FROM n;");
        numeros = Query({"SELECT N FROM TORVA.NUMERO ORDER BY N"});
        report.DataSet = numeros.get();
        report.BeforePrint = [this](TQuickRep&, bool&) { ++layouts; };
        TQRBand* detail = report.AddBand(TQRBandType::rbDetail, "DetailBand1");
        detail->Height = 20;
        auto* n = detail->AddPrintable<TQRDBText>("N");
        n->DataSet = numeros.get();
        n->DataField = "N";
    }

    // Runs f once the preview is showing, then closes it.
    void WhileShown(const std::function<void(TF_Preview&)>& f) {
        QTimer::singleShot(0, &preview, [&] {
            f(preview);
            preview.Close();
        });
        preview.Execute(report);
    }

    ScriptedUi ui;
    std::unique_ptr<TQuery> numeros;
    TQuickRep report;
    int layouts = 0;
    TF_Preview preview;
};

TEST_F(PreviewTest, OpeningLaysTheReportOutOnce) {
    WhileShown([&](TF_Preview& p) {
        ASSERT_GE(p.ppViewer1->PageCount(), 3);
        EXPECT_EQ(p.QuorvelComboBox1->currentText(), "Largura da Página");
        p.QuorvelComboBox1->setFocus();
        p.NumEdit1->setFocus();  // entering the box again
        EXPECT_EQ(p.L_Status->Caption(), p.ppViewer1->Status());
    });
    EXPECT_EQ(layouts, 1);
}

// A host without a screen has its previewer: the window is not shown.
TEST_F(PreviewTest, AnotherPreviewerTakesTheReportInsteadOfTheWindow) {
    int entregues = 0;
    SetReportPreviewer([&](TQuickRep& r) {
        EXPECT_GE(r.PageCount(), 3);
        ++entregues;
    });
    preview.Execute(report);
    SetReportPreviewer({});
    EXPECT_EQ(entregues, 1);
    EXPECT_EQ(layouts, 1);
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(PreviewTest, ThePageBoxAndTheButtonsFollowEachOther) {
    WhileShown([&](TF_Preview& p) {
        p.NumEdit1->setFocus();
        p.NumEdit1->selectAll();
        QTest::keyClicks(p.NumEdit1, "3");
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 3);
        QTest::mouseClick(p.SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(p.NumEdit1->Value(), 2);
        QTest::mouseClick(p.SpeedButton6, Qt::LeftButton);
        EXPECT_EQ(p.NumEdit1->Value(), p.ppViewer1->PageCount());
        QTest::keyClick(p.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
    });
}

TEST_F(PreviewTest, PageKeysCrossToTheNeighbouringPages) {
    WhileShown([&](TF_Preview& p) {
        p.QuorvelComboBox1->setCurrentIndex(8);  // 150%: the page is taller than the window
        p.QuorvelComboBox1Change(p.QuorvelComboBox1);
        QScrollBar* v = p.ppViewer1->verticalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        QTest::keyClick(p.NumEdit1, Qt::Key_End);
        EXPECT_EQ(v->value(), v->maximum());
        QTest::keyClick(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 2);
        EXPECT_EQ(v->value(), v->minimum());
        QTest::keyClick(p.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
    });
}

TEST_F(PreviewTest, NormalSizeAndAHundredPercentAreTheSameZoom) {
    WhileShown([&](TF_Preview& p) {
        p.QuorvelComboBox1->setCurrentIndex(2);
        p.QuorvelComboBox1Change(p.QuorvelComboBox1);
        const qreal normal = p.ppViewer1->Scale();
        p.QuorvelComboBox1->setCurrentIndex(7);
        p.QuorvelComboBox1Change(p.QuorvelComboBox1);
        EXPECT_EQ(p.ppViewer1->Scale(), normal);
        p.QuorvelComboBox1->setCurrentIndex(1);
        p.QuorvelComboBox1Change(p.QuorvelComboBox1);
        EXPECT_LT(p.ppViewer1->Scale(), normal * 1.5);
        EXPECT_EQ(p.focusWidget(), p.NumEdit1);  // the zoom hands the focus back to the page box
    });
}

// The window fills the screen, its captions whole; its picture to look at.
TEST_F(PreviewTest, TheWindowFillsTheScreenWithNoCaptionCut) {
    WhileShown([&](TF_Preview& p) {
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(p.size(), p.screen()->availableGeometry().size());
        EXPECT_EQ(CutCaptions(p), QStringList());
        EXPECT_TRUE(p.grab().save(TestImagePath("F_Preview.png")));
    });
}

}  // namespace
