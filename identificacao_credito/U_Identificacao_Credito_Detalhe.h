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
    TSpeedButton* b_titulos;
    TSpeedButton* b_baixar;
    TSpeedButton* b_baixardetalhe;
    TDBGrid* DBGrid1;  // the linked titles
    TSpeedButton* b_modifica;
    TSpeedButton* b_exclui;
    TPopupMenu* PopupMenu3;
    TMenuItem* MenuItem2;
    TMenuItem* MenuItem3;
    TDateTimeEdit* cxDateEdit1;
    TDBText* DBText2;

    TComboBox* ComboBox2;  // the cheque search criterion
    TEdit* ePesqCheque;
    TLabel* Label10;
    TEdit* edBanco;
    TLabel* Label11;
    TEdit* edAgencia;
    TLabel* Label12;
    TEdit* edConta;
    TSpeedButton* b_Cheque;
    TDateTimeEdit* cxDateEdit2;
    TSpeedButton* b_baixarCh;
    TSpeedButton* b_baixardetalheCh;
    TDBGrid* gCheque;  // the cheque settlements of the credit's movement
    TSpeedButton* b_ModificaCh;
    TSpeedButton* b_ExcluiCh;
    TPopupMenu* PopupMenu4;
    TMenuItem* MenuItem1;
    TMenuItem* MenuItem4;
    TDBText* DBText9;

    TDBGrid* DBGrid2;  // the partial returns
    TSpeedButton* b_addDevolucao;
    TSpeedButton* b_delDevolucao;
    TPopupMenu* PopupMenu5;
    TMenuItem* Adiciona2;
    TMenuItem* Exclui2;
    TDBText* DBText14;

    TQuery Q_Titulo;
    TQuery* DS_Titulo = &Q_Titulo;
    TUpdateSQL Upd_Titulo_Aberto;
    TQuery Q_Titulo_Selecionado, Q_Parametros, Q_ValidaConta, Q_AtualizaMoeda, Q_AtualizaEmpresaLocal;
    TQuery Q_Cheque;
    TQuery* DS_Cheque = &Q_Cheque;
    TUpdateSQL Upd_Cheque_Aberto;
    TQuery Q_Cheque_Selecionado;
    TQuery Q_DevolucaoCredito;
    TQuery* DS_DevolucaoCredito = &Q_DevolucaoCredito;
    TUpdateSQL Upd_DevolucaoCredito;
    TQuery Q_Total, Q_Total_Cheque, Q_Total_Devolucao;

    double ValorTotal = 0;
    int baixa_detalhes = 0;

    // Binds the header to the credit list's query.
    void Liga(TQuery* credito);

    void AtualizaDataIdentificacao();
    // The credit's identification date in the database: "NULL" or "TRUNC(SYSDATE)".
    void GravaDataIdentificacao(const char* Valor);
    void DataDoNovoCredito(bool Exclusao);
    // The pending value and the identification date, run by every settlement
    // and delete of the tabs before its commit: the date goes with them.
    void RecalculaIdentificacao();
    double CalculaValorTotal(double Valor);
    bool VerificaTotalCredito(double Valor);
    void HabilitaCabecalho();
    void AtualizaMovimentoBancario();
    double MovimentoBancarioCredito(double Chave);
    bool MesmaRede(double Cliente, double ClienteTitulo);
    bool TitulosDoCliente(int Criterio);
    void VerificaRedeVinculados();
    void VerificaRedeTitulos(double Cliente);
    void AbreTitulos();
    void AbreCheques();
    QString SituacaoAprovacaoTitulo();
    // The bank title number inside a bar code, when its bank says where it is.
    bool NumeroTituloCodigoBarras(const QString& CodigoBarras, QString& Resultado);
    double InstrucaoRemessaTitulo(double Titulo);
    // Its withdrawal, for a title whose collection instruction went to the bank.
    void InstrucaoRetirada(double Titulo);
    void AtualizaMoeda(double Titulo, double Indice);
    void GravaCreditoIdentificado(bool Exclusao);
    void LocalizaCheque();

    void FormShow();
    void FormClose(TCloseAction& Action);
    // The boxes and the credit's value, before the totals are compared with it.
    void VerificaValorDoCredito();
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
    void b_titulosClick(QObject* Sender);
    void b_baixarClick(QObject* Sender);
    void b_baixardetalheClick(QObject* Sender);
    void b_modificaClick(QObject* Sender);
    void b_excluiClick(QObject* Sender);
    void excluirCreditoIdentificado(double IdCreditoIdentificado, double IdRecebimentoTitulo);
    void Q_TituloAfterInsert(TDataSet& DataSet);
    void Q_TituloBeforePost(TDataSet& DataSet);
    void Q_TituloAfterPost(TDataSet& DataSet);

    void ComboBox2Change(QObject* Sender);
    void ePesqChequeChange(QObject* Sender);
    void b_ChequeClick(QObject* Sender);
    void b_baixardetalheChClick(QObject* Sender);
    void b_baixarChClick(QObject* Sender);
    void b_ModificaChClick(QObject* Sender);
    void b_excluiChClick(QObject* Sender);
    void Q_ChequeAfterInsert(TDataSet& DataSet);
    void Q_ChequeBeforePost(TDataSet& DataSet);
    void Q_ChequeBeforeDelete(TDataSet& DataSet);

    void b_addDevolucaoClick(QObject* Sender);
    void b_delDevolucaoClick(QObject* Sender);
    void Q_DevolucaoCreditoAfterInsert(TDataSet& DataSet);
    void Q_DevolucaoCreditoBeforePost(TDataSet& DataSet);
    void Q_DevolucaoCreditoAfterPost(TDataSet& DataSet);

private:
    TQuery& Credito() const { return *MainTable; }
    bool Editando() const;
    double Empresa() const;  // of the list's current company row
    // Builds the controls and queries of each tab.
    void CriaAbaTitulos();
    void CriaAbaCheques();
    void CriaAbaDevolucoes();
    // Saves a credit still being edited so its movement exists, then
    // reads the movement back; the row stays in edit.
    void GravaCreditoAntesDaBaixa();
    // The title the search finds by the criterion, its key and local company; empty when none.
    std::unique_ptr<TQuery> LocalizaTitulo();
    // The search value under key 2, then the network of the header's customer.
    void VerificaClienteDaPesquisa();
    // Walks the linked titles; the first whose customer daRede refuses gives false.
    bool TitulosDaRede(const std::function<bool(double Cliente)>& daRede);
    // The four account numbers of a settlement row checked and turned into account codes.
    void ValidaContas(TDataSet& Baixa);
    // The settlements' checks before a post: the surcharge and discount sums, then the excess.
    void SomaEVerificaTotal(TDataSet& Baixa);
    // Runs a change of the titles in a transaction (started when none is
    // open) and rolls back what it leaves uncommitted; on error the grid is
    // reopened too.
    void NaTransacao(const std::function<void()>& Passos);
    // The message with the OK button, the focus to the control, the silent abort.
    [[noreturn]] void Recusa(const QString& Mensagem, QWidget* Foco = nullptr, TMsgDlgType Tipo = TMsgDlgType::mtError);
    // Opens the three totals for the credit of the current row.
    void AbreTotais();
    double TotaisVinculados() const;
    // The network test of the save and the exit (its steps 1 and 2).
    void VerificaClienteDosTitulos();
    void LimpaCliente();
};

extern TF_Identificacao_Credito_Detalhe* F_Identificacao_Credito_Detalhe;
// The cheque the last search of the cheques tab found; 0 when none.
extern double cheque_selecionado;
