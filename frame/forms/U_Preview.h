#pragma once
// The library's report preview: a maximised modal window around the
// viewer, with page navigation, a page box, zoom and printing, all at hand
// from the keyboard too.

#include "frame/NumEdit.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Form.h"

#include <QComboBox>

class TQuickRep;

class TF_Preview : public TForm {
public:
    explicit TF_Preview(QWidget* owner = nullptr);

    TReportViewer* ppViewer1;
    TPanel* Panel1;
    TLabel* L_Status;
    TToolBar* ToolBar1;
    TSpeedButton* B_Imprime;
    TSpeedButton* B_Sair;
    TPanel* Panel4;
    TPanel* Panel2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    TLabel* Label2;
    TNumEdit* NumEdit1;
    TPanel* Panel3;
    TLabel* Label3;
    QComboBox* QuorvelComboBox1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Imprime1;
    TMenuItem* Irparapgina1;
    TMenuItem* Zoom1;
    TMenuItem* Sair1;

    bool Executed = false;

    // Shows the report modally; the caller owns the report and the form.
    void Execute(TQuickRep& Report);

    void FormShow();
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void QuorvelComboBox1Change(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TQuickRep* report_ = nullptr;
};
