/*
 * Drives the base forms with real key presses and mouse clicks to check how Enter moves the focus,
 * how Esc and the close button end a form, what the filter dialog returns, and how a form is
 * painted. One set of controls is put on whichever base class is under test, so the older and
 * newer forms face the same steps. The fixture supplies an open query of three cheques for the
 * grid. A test frees the form it has created, after its last check.
 */
#include "frame/forms/C_Filter.h"
#include "frame/forms/C_Form.h"
#include "frame/forms/C_Form5.h"
#include "platform/ui/DataGrid.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"
#include "support/TestImages.h"

#include <QGridLayout>
#include <QTimer>

namespace {

// A descendant as the subsystems write them: controls in the client area,
// the base handlers reused.
template <typename Base>
class TF_Exemplo : public Base {
public:
    TF_Exemplo() {
        // The base is a template parameter, so its members are found only through this->.
        auto* layout = new QGridLayout(this->ClientArea);
        // Qt's default tab order follows the order of creation, and the Enter test expects the
        // focus to pass in this same order: Edit1, Memo1, Edit2, Grid.
        Edit1 = Named(new TEdit(this->ClientArea), "Edit1");
        Memo1 = Named(new TMemo(this->ClientArea), "Memo1");
        Edit2 = Named(new TEdit(this->ClientArea), "Edit2");
        Grid = Named(new TDBGrid(this->ClientArea), "Grid");
        layout->addWidget(Edit1, 0, 0);
        layout->addWidget(Memo1, 1, 0);
        layout->addWidget(Edit2, 2, 0);
        layout->addWidget(Grid, 3, 0);
        this->resize(480, 360);
    }
    TEdit* Edit1;
    TMemo* Memo1;
    TEdit* Edit2;
    TDBGrid* Grid;
};

class BaseFormsTest : public HostDbTest {
protected:
    BaseFormsTest() {
        host->Exec(
            "CREATE TABLE TORVA.CHEQUE (DOCUMENTO VARCHAR2(10), NOMINAL VARCHAR2(40), VALOR NUMBER(12,2));"
            "INSERT INTO TORVA.CHEQUE VALUES ('000101', 'Fornecedor Um', 1500), ('000102', 'Fornecedor Dois', 320.4),"
            "('000103', 'Fornecedor Três', 78.9);");
        // The fixed order lets the picture test find the third cheque by its row index.
        cheques = Query({"SELECT DOCUMENTO, NOMINAL, VALOR FROM TORVA.CHEQUE ORDER BY DOCUMENTO"});
        cheques->Open();
    }

    // Creates the form, binds its grid to the open cheques and shows it as the active window,
    // since in Qt a widget has the keyboard focus only within the active window. The caller must
    // Free the result.
    template <typename Form>
    Form* Shown() {
        auto* form = CreateForm<Form>();
        form->Grid->SetDataSet(cheques.get());
        ShowActive(*form);
        return form;
    }

    ScriptedUi ui;
    std::unique_ptr<TQuery> cheques;
};

TEST_F(BaseFormsTest, EnterMovesOnAndWalksTheGridColumnsOnASingleForm) {
    auto* form = Shown<TF_Exemplo<TF_Single_Form>>();
    form->Edit1->setFocus();
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(form->Memo1->hasFocus());
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(form->Edit2->hasFocus());  // the memo gets no new line
    EXPECT_EQ(form->Memo1->Text(), "");
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(form->Grid->View()->hasFocus());
    std::vector<int> columns;
    // The grid starts on column 0, so three presses visit 1, 2 and then 0 again, with the focus
    // still inside it.
    for (int i = 0; i < 3; ++i) {
        PressOnFocus(Qt::Key_Return);
        columns.push_back(form->Grid->SelectedIndex());
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 0}));  // from the last column back to the first
    EXPECT_TRUE(form->Grid->View()->hasFocus());
    form->Free();
}

TEST_F(BaseFormsTest, AMemoKeepsEnterOnTheNewerFormsAndTheFilter) {
    auto* form = Shown<TF_Exemplo<TF_Single_Form5>>();
    form->Memo1->setFocus();
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(form->Memo1->hasFocus());
    EXPECT_EQ(form->Memo1->Text(), "\n");
    // Enter still moves on from a plain edit here; it is the memo alone that keeps it.
    form->Edit1->setFocus();
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(form->Memo1->hasFocus());
    form->Free();

    auto* filter = CreateForm<TFilter>();
    auto* memo = new TMemo(filter->ClientArea);
    // Gives the focus somewhere to go, so a memo that keeps Enter does so by choice and not for
    // want of a next control.
    auto* edit = new TEdit(filter->ClientArea);
    edit->move(0, 60);
    ShowActive(*filter);
    memo->setFocus();
    PressOnFocus(Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "\n");
    filter->Free();
}

TEST_F(BaseFormsTest, EscClicksTheCloseButtonWithTheDescendantsHandler) {
    auto* form = Shown<TF_Exemplo<TF_Single_Form>>();
    int ownHandler = 0;
    // Stands for a descendant that does its own work before the base closes the form. Esc has to
    // come through the button's handler; closing the form directly would skip that work.
    form->B_Sair->OnClick = [&](QObject* sender) {
        ++ownHandler;
        form->B_SairClick(sender);
    };
    form->Edit1->setFocus();
    PressOnFocus(Qt::Key_Escape);
    EXPECT_EQ(ownHandler, 1);
    EXPECT_FALSE(form->isVisible());
    form->Free();
}

TEST_F(BaseFormsTest, TheCloseButtonOfAModelessFormClosesItOnce) {
    auto* form = Shown<TF_Exemplo<TF_Single_Form5>>();
    int queries = 0, closes = 0;
    // Both handlers leave their argument untouched, so the close goes ahead. A second pass through
    // the closing steps would show as a count of 2.
    form->OnCloseQuery = [&](bool&) { ++queries; };
    form->OnClose = [&](TCloseAction&) { ++closes; };
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->isVisible());
    form->Free();
}

// A date prompt as the subsystems write it: OK is noted before the base closes.
class TF_Data : public TFilter {
public:
    TF_Data() {
        // This takes the place of the base's handler, so it has to call B_OKClick itself or OK
        // would no longer end the dialog.
        B_OK->OnClick = [this](QObject* s) {
            Confirmado = true;
            TFilter::B_OKClick(s);
        };
    }
    bool Confirmado = false;
};

TEST_F(BaseFormsTest, TheFilterEndsWithCancelEitherWay) {
    for (bool ok : {true, false}) {
        auto* dialog = CreateForm<TF_Data>();
        // ShowModal does not return until the dialog ends, so the click is queued beforehand and
        // runs inside its event loop.
        QTimer::singleShot(0, dialog, [dialog, ok] { QTest::mouseClick(ok ? dialog->B_OK : dialog->B_Cancela, Qt::LeftButton); });
        // OK and Cancel give the same modal result, so a caller can learn of an OK only from the
        // descendant's own flag.
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_EQ(dialog->Confirmado, ok);
        dialog->Free();
    }
}

TEST_F(BaseFormsTest, APictureOfASingleFormShowsItsToolBarAndGridRows) {
    auto* form = Shown<TF_Exemplo<TF_Single_Form>>();
    form->SetCaption("Cheques");
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage image = form->grab().toImage();
    EXPECT_TRUE(image.save(TestImagePath("base-form.png")));
    // grab() measures in device pixels, so the sizes agree at a device pixel ratio of 1.
    EXPECT_EQ(image.size(), form->size());
    // A point near the right end of the tool bar, translated into the form's coordinates because
    // the picture covers the whole form.
    const QPoint toolBar = form->Panel_ToolBar->mapTo(form, QPoint(form->Panel_ToolBar->width() - 5, 2));
    EXPECT_EQ(image.pixelColor(toolBar), QColor(Qt::white));
    // Row 2, column 1 counted from zero: the NOMINAL of the third cheque.
    EXPECT_EQ(form->Grid->View()->model()->index(2, 1).data().toString(), "Fornecedor Três");
    form->Free();
}

}  // namespace
