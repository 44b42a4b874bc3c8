#pragma once
// The identification by title or cheque: one open receivable title or one
// pre-dated cheque is chosen, the pending credits of an account and period
// are listed, the credits that pay it are attached (the amount taken from
// each may be lowered), and "&Grava" writes one receipt per credit with
// the title's or cheque's surcharges and discounts spread over them.

#include "frame/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"

#include <QGroupBox>

class TF_Identificacao_Credito_Por_Titulo : public TF_Single_Form {
public:
    explicit TF_Identificacao_Credito_Por_Titulo(QWidget* owner = nullptr);

    TSpeedButton* SpeedButton3;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TComboBox* ComboBox1;
    TEdit* edPesquisa;
    TSpeedButton* b_titulos;
    TSpeedButton* b_baixar;
    TSpeedButton* b_baixardetalhe;
    TLabel *lblTitulo, *lblVencimento, *lblValorAberto, *lblValorBruto, *lblAcrescimo, *lblDesconto, *lblValorLiquido;
    TComboBox* ComboBox2;
    TEdit *edBanco, *edAgencia, *edConta;
    TLabel *Label35, *Label36, *Label37;
    TEdit* ePesqCheque;
    TSpeedButton* b_Cheque;
    TSpeedButton* b_baixarCh;
    TSpeedButton* b_baixardetalheCh;
    TLabel *lblNumeroCheque, *lblVencimentoCh, *lblVrAbertoCh, *lblVrBrutoCh, *lblVrAcrescimoCh, *lblVrDescontoCh,
        *lblVrLiquidoCh;
    QGroupBox* QuorvelGroupBox2;
    TDBLookupComboBox* DBLookupComboBox2;
    TEdit* Edit1;
    TSpeedButton* b_conta;
    TLabel *Label21, *Label25, *Label26, *Label24, *Label27;
    TDateTimeEdit* QuorvelDateTimeEdit3;
    TDateTimeEdit* QuorvelDateTimeEdit4;
    TSpeedButton* b_executa;
    TDBGrid* DBGrid1;
    TSpeedButton* btnAdiciona;
    TSpeedButton* btnRemove;
    TDBGrid* DBGrid2;
    TLabel* lblTotalCreditos;

    TQuery Q_Empresa;
    TQuery qryCreditoIndefinido;
    TQuery qryCredito;
    TQuery Q_Titulo;
    TQuery Q_Cheque_Selecionado;
    TQuery Q_ValidaConta;
    TQuery* DS_Titulo = &Q_Titulo;
    TQuery* DS_Cheque = &Q_Cheque_Selecionado;

    TDateTime Data_Base = 0;
    QString numero_titulo;
    QString codigo_especie;
    TDateTime vencimento = 0;
    TDateTime datadia = 0;
    double sequencial_conta_corrente = 0;
    double valor = 0, valor_aberto = 0, valorabertodia = 0, valor_bruto = 0, valor_liquido = 0;
    double acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
    double conta_acrescimo1 = 0, conta_acrescimo2 = 0, conta_desconto1 = 0, conta_desconto2 = 0;
    double valor_liquido_titulo = 0;
    double valor_liquido_cheque = 0;

    double titulo_selecionado = 0;
    double cheque_selecionado = 0;
    QString sql_credito_indefinido;

    void AtualizaDadosTitulo();
    void AtualizaDadosCheque();
    void AtualizaDataCredito();
    void LimpaCampos();
    // The figures of the title's (or the cheque's) row posted by its detail form.
    void RecebeFiguras(TDataSet& Linha, bool Titulo);
    void LeFigurasDaBaixa(TDataSet& Linha);

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormClose(TCloseAction& Action);
    void Edit1Exit(QObject* Sender);
    void b_contaClick(QObject* Sender);
    void b_executaClick(QObject* Sender);
    void btnAdicionaClick(QObject* Sender);
    void btnRemoveClick(QObject* Sender);
    void b_titulosClick(QObject* Sender);
    void edPesquisaChange(QObject* Sender);
    void edPesquisaExit(QObject* Sender);
    void b_ChequeClick(QObject* Sender);
    void ePesqChequeChange(QObject* Sender);
    void ePesqChequeExit(QObject* Sender);
    void b_baixarClick(QObject* Sender);
    void b_baixardetalheClick(QObject* Sender);
    void b_baixardetalheChClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    void ComboBox2Change(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void qryCreditoBeforePost(TDataSet& DataSet);
    void VerificaContas(TDataSet& DataSet);

private:
    void LocalizaTitulo();
    void LocalizaCheque();
    void AtualizaTotalCreditos();
    void MostraFiguras(const std::array<TLabel*, 7>& rotulos);
    // The company of this form's box, which the credit list's sets as the
    // form opens: what the form offers, finds and writes is of it.
    double EmpresaDaCaixa();
    // The amounts' check, then every credit's receipt and link and its
    // identification date, in one transaction.
    void GravaBaixa(bool titulo);

    bool figurasTitulo_ = false;  // the title figures were loaded since the last clearing
    bool figurasCheque_ = false;
};

extern TF_Identificacao_Credito_Por_Titulo* F_Identificacao_Credito_Por_Titulo;
