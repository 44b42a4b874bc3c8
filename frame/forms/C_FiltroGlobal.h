#pragma once
// The dialog "Filtro": the user of a list writes a selection criterion for
// the list's query, helped by buttons that put in operators and values for
// a chosen field, and picks the ordering among the query's fields. OK checks
// the composed query against the database and gives it back with the
// values it binds: a typed value never enters the text, it becomes a
// parameter of the query.

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <QGroupBox>
#include <QTabWidget>
#include <vector>

// One value the filtered query binds: a value the user typed in the dialog
// or one of the query's own parameters.
struct TParametroFiltro {
    QVariant Valor;
    QString Nome;
    TFieldType Tipo = TFieldType::ftUnknown;
};

// Sets each value the query has a parameter for, by name, with its type.
void AtribuiParametros(TQuery& Query, const std::vector<TParametroFiltro>& Parametros);

// A field of the list's query and the caption the list's grid shows it by.
struct TLegendaCampo {
    QString Campo;
    QString Legenda;
};

class TF_FiltroGlobal : public TForm, public TToolBarPanel {
public:
    explicit TF_FiltroGlobal(QWidget* owner = nullptr);
    ~TF_FiltroGlobal() override;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TListBox* ListFieldOrder;
    TLabel* Label3;
    TListBox* ListFieldOrderSelect;
    TLabel* Label4;
    TSpeedButton* B_adiciona;
    TSpeedButton* B_Remove;
    TMemo* MemoWhere;
    TLabel* Label2;
    TListBox* ListFieldWhere;
    TLabel* Label1;
    QGroupBox* GroupBox1;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton14;
    TSpeedButton* SpeedButton16;
    TSpeedButton* SpeedButton13;
    TSpeedButton* SpeedButton15;
    TSpeedButton* SpeedButton9;
    TSpeedButton* SpeedButton8;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton11;
    TSpeedButton* SpeedButton10;
    TSpeedButton* SpeedButton12;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TQuery* Query1;
    TCheckBox* ckDesc;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;

    TQuery* MTable = nullptr;
    QString StrWhere;
    QString ResultCommand;
    // The query's own parameters first, then one per value typed.
    std::vector<TParametroFiltro> ParametersValues;
    int ParametersCount() const { return int(ParametersValues.size()); }
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    // The fields the lists offer, by the captions of the list's grid, set by
    // the caller; every field of the query by its name when it sets none.
    // The criterion and the ordering are made of the field names.
    std::vector<TLegendaCampo> Legendas;

    // The chosen ordering as comma text of field names, a descending one
    // followed by " desc".
    QString Ordem() const;

    // Runs the dialog, or with Oculto only its OK step (a refused criterion
    // then leaves with the silent abort), and gives the new query text; on
    // Cancel the query's current text.
    QString Filtro(TQuery& MainTable, bool Oculto);

    // The fragments the operator buttons append; empty when nothing is to
    // be appended.
    QString Expressao(const QString& titulo, const QString& operador);
    QString ExpressaoLike(int opcao);
    QString Periodo();
    static QString AjustaOrdemDesc(const QString& s);
    // A date for a date field (the silent abort after a message when the
    // text reads as none), the text as typed for any other.
    QVariant FormataValorFiltro(const QString& s);

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_adicionaClick(QObject* Sender);
    void B_RemoveClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);

private:
    void MontaCriterio();
    void MontaClassificacao();
    TSpeedButton* Operador(const char* nome, const QString& legenda, const QString& dica,
                           std::function<QString()> fragmento);
    // The selected field of ListFieldWhere; empty when none is.
    QString CampoSelecionado() const;
    QString Legenda(const QString& campo) const;
    // Adds the field to the list by its caption, with a suffix such as " desc".
    void Oferece(TListBox& lista, const QString& campo, const QString& sufixo = {});
    // A new row for the value; gives its placeholder.
    QString NovoParametro(const QVariant& valor);
    // Composes the query, checks it against the database and keeps it in
    // ResultCommand; a refused one is reported and ends in the silent abort.
    void Aceita();
};
