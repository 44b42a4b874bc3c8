#pragma once
// What every search dialog has: the tool bar with OK and Cancel, the search
// panel above a grid on the dialog's query, and the menu with the search
// (F3), OK (Enter) and Cancel (Esc).

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

class TDialogoPesquisa : public TForm, public TToolBarPanel {
public:
    ~TDialogoPesquisa() override;

    TPanel* Panel1;
    TQuery* Query;
    TPopupMenu* PopupMenu1;
    TMenuItem* Pesquisar1;
    TMenuItem* OK1;
    TMenuItem* Cancela1;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TSpeedButton* B_Tabela;

    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);

protected:
    // The caption of the search menu item.
    TDialogoPesquisa(QWidget* owner, const QString& legendaPesquisar);

    virtual void Pesquisa() = 0;  // the dialog's search button
    // The dialog's grid on the query, below the search panel.
    void PoeGrade(TDataGrid* grade);
    TDataGrid& Grade() const { return *grade_; }

private:
    QVBoxLayout* corpo_;  // the client area, the search panel first
    TDataGrid* grade_ = nullptr;
};
