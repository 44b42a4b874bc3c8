#pragma once
// The record-edit form of one credit: its header edits the credit list's
// current row; the tabs below link titles, cheques and returns to it. The
// totals of those links decide whether the credit counts as identified.

#include "frame/forms/C_DetailGrid2.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

class TF_Identificacao_Credito_Detalhe : public TF_DetailGrid2 {
public:
    explicit TF_Identificacao_Credito_Detalhe(QWidget* owner = nullptr);
    ~TF_Identificacao_Credito_Detalhe() override;

    TDBRadioGroup* QuorvelDBRadioGroup1;
    TPanel* PnlDataAlteracao;
    TDBDateTimeEdit* edtDataAlteracaoTipo;
    TPanel* pnlCliente;
    TDBEdit* DbCliente;
    TSpeedButton* b_PesquisaCliente;
    TDBText* DBTextCliente;
    TDBDateTimeEdit* QuorvelDBDateTimeEdit3;
    TDBEdit* DBEdit4;
    TSpeedButton* b_Historico;
    TDBText* DBText8;
    TDBEdit* DBEdit1;
    TSpeedButton* b_Especie;
    TDBEdit* DBEdit2;
    TDBEdit* DBEdit8;
    TDBEdit* DBEdit3;
    TSpeedButton* b_tipo_baixa;
    TDBText* DBText1;
    TDBText* DBTextConta;
    TDBText* DBTextBanco;
    TDBText* DBTextAgencia;
    TDBText* DBTextIndice;
    TLabel* lValorPendente;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TTabSheet* TabSheet4;
    TComboBox* ComboBox1;  // the title search criterion
    TEdit* edPesquisa;
    TSpeedButton* b_baixar;
    TSpeedButton* b_baixardetalhe;
    TDBGrid* DBGrid1;  // the linked titles
    TSpeedButton* b_exclui;
    TDateTimeEdit* cxDateEdit1;
    TDateTimeEdit* cxDateEdit2;
    TDBText* DBText2;
    TDBText* DBText9;
    TDBText* DBText14;

    TQuery Q_Titulo;
    TQuery Q_Total, Q_Total_Cheque, Q_Total_Devolucao;

    double ValorTotal = 0;
    int baixa_detalhes = 0;

    // Binds the header to the credit list's query.
    void Liga(TQuery* credito);

    void AtualizaDataIdentificacao();
    double CalculaValorTotal(double Valor);
    bool VerificaTotalCredito(double Valor);
    void HabilitaCabecalho();
    void AtualizaMovimentoBancario();
    double MovimentoBancarioCredito(double Chave);
    bool MesmaRede(double Cliente, double ClienteTitulo);
    bool TitulosDoCliente(int Criterio);
    void VerificaRedeVinculados();
    void AbreTitulos();

    void FormShow();
    void FormClose(TCloseAction& Action);
    void B_GravaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void QuorvelDBRadioGroup1Click(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void DbClienteExit(QObject* Sender);
    void b_HistoricoClick(QObject* Sender);
    void b_EspecieClick(QObject* Sender);
    void b_tipo_baixaClick(QObject* Sender);
    void b_PesquisaClienteClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    void edPesquisaChange(QObject* Sender);
    void b_excluiClick(QObject* Sender);
    void excluirCreditoIdentificado(double IdCreditoIdentificado, double IdRecebimentoTitulo);

private:
    TQuery& Credito() const { return *MainTable; }
    bool Editando() const;
    // Opens the three totals for the credit of the current row.
    void AbreTotais();
    double TotaisVinculados() const;
    // The network test of the save and the exit (its steps 1 and 2).
    void VerificaClienteDosTitulos();
    void LimpaCliente();
};

extern TF_Identificacao_Credito_Detalhe* F_Identificacao_Credito_Detalhe;
