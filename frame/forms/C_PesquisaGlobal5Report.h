#pragma once
// The search of the report filters: the searches by column, and rows the
// user ticks (multiple selection) or a situation flag to filter on. The
// caller fills parametrosPesquisa and calls Open; the parameters are good
// for one use.

#include "frame/forms/PesquisaPorCampo.h"

#include <optional>

struct TParametrosPesquisa {
    QString Sql;
    int ResultField = 1;  // 1-based; in multiple mode counted after SEL
    int DefaultField = 2;
    int DefaultOperator = 3;
    QString nomeCampoAtivo;  // the situation flag (1 active, 0 inactive); none when empty
    pgStyle Style = pgStyle::pgWordSearch;  // not consulted
    // The statement's first column is then SEL (0 or 1), shown as tick boxes.
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TPesquisaPorCampo {
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);

    TPanel* Panel2;
    TSpeedButton* B_Localiza;
    TPanel* pnlAtivo;
    TCheckBox* chkAtivos;
    TCheckBox* chkInativos;
    TPanel* pnlMultiplasSelecao;
    TSpeedButton* b_SelecionarTodos;
    TSpeedButton* b_DesmarcarTodos;
    TSpeedButton* b_InverterSelecao;
    TcxGrid* cxGrid1;
    // Positions in cxGrid1's columns: the tick boxes, nine for the data,
    // and the hidden situation flag.
    static constexpr int grdColunSelecionado = 0, grdAtivo = 10;
    TUpdateSQL UPD_Query;  // never applied: the ticks live in the query's cache

    TParametrosPesquisa parametrosPesquisa;

    // OK: the text of the result column of the chosen rows (in multiple
    // mode the ticked ones, or the only one). Cancel or an error (shown in
    // the error dialog): no list.
    std::optional<QStringList> Open();
    void MontaConsulta();
    void LimpaParametros();

    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void B_LocalizaClick(QObject* Sender);
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    QColor cxGrid1DBTableView1CellColor(int RecNo, const TGridColumn& Column);
    QColor cxGrid1DBTableView1CellTextColor(int RecNo, const TGridColumn& Column);

protected:
    void Pesquisa() override { B_LocalizaClick(B_Localiza); }

private:
    QStringList Consulta() const;
    void Prepara();
    QStringList Escolhidos();
    void BindGrade();
    void MarcaTodos(const std::function<int(int)>& novo);
    bool SituacaoOferecida() const { return !pnlAtivo->isHidden(); }

    QString campoAtivo_;  // the flag's column while the dialog is open
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
