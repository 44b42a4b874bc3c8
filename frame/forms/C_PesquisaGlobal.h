#pragma once
// The general pick list: the caller's query in a grid, narrowed by a word
// bound to its parameter WordSearch when the caller asks for the search,
// ordered by a title click. OK gives one column of the chosen row and keeps
// all of them.

#include "frame/forms/DialogoPesquisa.h"

#include <QVariant>

class TF_PesquisaGlobal : public TDialogoPesquisa {
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    TEdit* Word_Search;
    TSpeedButton* B_Pesquisa;
    TDBGrid* DBGrid1;
    TLabel* Label1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TPopupMenu* PopupMenu2;
    TMenuItem* Pesquisar2;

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
    void Pesquisar2Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(const TGridColumn& Column);

protected:
    void Pesquisa() override { B_PesquisaClick(B_Pesquisa); }

private:
    void DefineWordSearch();
};

// Orders the grid's query by the column, ascending, or descending when it
// is already ordered ascending by it; the statement's condition and
// parameters stay. A statement the new order breaks is put back, with
// "Erro no filtro!" and the silent abort.
void OrdenaPorColuna(TDataGrid& Grid, const TGridColumn& Column);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
