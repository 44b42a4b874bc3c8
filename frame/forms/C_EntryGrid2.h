#pragma once
// The base of the browse forms: a tool bar and menu with new, change,
// delete, filter, print and close; the user's rights read when the form is
// shown; the filter exchange with the filter dialog; ordering by a click on
// a column title; a printed listing of the grid; and the refresh of one row
// that was changed elsewhere. The descendant gives the query, the grid and
// the actions of "&Novo", "&Altera" and "&Exclui".

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

class TF_EntryGrid2 : public TForm, public TToolBarPanel {
public:
    explicit TF_EntryGrid2(QWidget* owner = nullptr);

    TPopupMenu* PopupMenu1;
    TMenuItem* Novo1;
    TMenuItem* Altera1;
    TMenuItem* Exclui1;
    TMenuItem* Filtro1;
    TMenuItem* Imprime1;
    TMenuItem* Sair1;
    TMenuItem* Permisses1;
    TSpeedButton* B_Novo;
    TSpeedButton* B_Altera;
    TSpeedButton* B_Exclui;
    TPanel* ToolButton5;
    TSpeedButton* B_Filtro;
    TSpeedButton* B_Print;
    TPanel* ToolButton6;
    TSpeedButton* B_Sair;

    // The text of MainTableFiltro when the form was shown: the base of every filter.
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    // Comma text of field names, a descending one followed by " desc".
    QString ULTIMO_ORDER_BY_Filtro;
    // Added to the user's criterion by every filter.
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The query the filter and the title ordering rewrite; MainTable unless
    // the descendant sets another.
    TQuery* MainTableFiltro = nullptr;
    // What "&Imprime" lists, the first one set.
    TDBGrid* Grid = nullptr;
    TcxGrid* cxGridTV = nullptr;
    TcxGridBanded* cxGridBandTV = nullptr;
    // The list's query, with cached updates and an update object.
    TQuery* MainTable = nullptr;

    void SetMaintableFiltro(TQuery* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }

    // The filter exchange without showing the dialog, Condicao added to the
    // last criterion; a refused one leaves with the silent abort.
    void AplicaFiltro(const QString& Condicao);
    // Reads the current row of MainTable again by its key column (a
    // program constant), leaving no pending update and the database as it is.
    void AtualizaValueFields(const QString& pChaveUnica);
    // The grids' title click: orders the grid's query by the column,
    // ascending, or descending when it is ordered ascending by it already.
    void OnCliqueTitulo(TDataGrid& Grade, const TGridColumn& Column);

    void FormCreate() {}
    void FormShow();
    void FormDestroy();
    void FormKeyPress(QChar& Key);
    void B_FiltroClick(QObject* Sender);
    void B_PrintClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

private:
    // Runs the filter dialog on MainTableFiltro and reopens it with a new
    // text; false when the text stayed the same.
    bool TrocaFiltro(const QString& Condicao, bool Oculto);
};
