#pragma once
// The general pick list: the caller's query in a grid, narrowed by a word
// bound to its parameter WordSearch when the caller asks for the search,
// ordered by a title click. OK gives one column of the chosen row and keeps
// all of them.

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

#include <QVariant>

class TF_PesquisaGlobal : public TForm {
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal() override;

    TPanel* Panel1;
    TEdit* Word_Search;
    TSpeedButton* B_Pesquisa;
    TQuery* Query;
    TDBGrid* DBGrid1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Pesquisar1;
    TMenuItem* OK1;
    TMenuItem* Cancela1;
    TLabel* Label1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TSpeedButton* B_Tabela;
    TBevel* Bevel_Panel;
    TPopupMenu* PopupMenu2;
    TMenuItem* Pesquisar2;
    QWidget* ClientArea;

    QVariantList Results;
    int ResultField = 1;
    bool WordSearch = false;
    TForm* TableForm = nullptr;

    // Modal. OK: column ResultField of the chosen row, and Results filled;
    // Cancel: null, Results as they were. The query is closed either way.
    QVariant Open();
    QVariant GetResults(int index) const;

    void FormShow();
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(const TGridColumn& Column);

private:
    void DefineWordSearch();
};

// Orders the grid's query by the column, ascending, or descending when it
// is already ordered ascending by it; the statement's condition and
// parameters stay. A statement the new order breaks is put back, with
// "Erro no filtro!" and the silent abort.
void OrdenaPorColuna(TDataGrid& Grid, const TGridColumn& Column);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
