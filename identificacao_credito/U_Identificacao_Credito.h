#pragma once
// The list of bank credits to identify, of a company, one account or all,
// and a period, by state; new credits entered by hand, their change and
// delete in the credit form, the reversal and its undo. The credit row's
// save rules are this form's, since the credit form edits the list's row.

#include "frame/forms/C_EntryGrid2.h"
#include "platform/ui/DataControls.h"

#include <memory>

class TRelatorios_Identificacao_Credito;

class TF_Identificacao_Credito : public TF_EntryGrid2 {
public:
    explicit TF_Identificacao_Credito(QWidget* owner = nullptr);

    TQuery Q_Identificao_Credito;
    TQuery* DataSource1 = &Q_Identificao_Credito;
    TUpdateSQL UpdateSQL1;
    TDBGrid* DBGrid1;
    TQuery Q_Empresa;
    TPanel* Panel1;
    TDBLookupComboBox* DBLookupComboBox1;
    TEdit* Edit2;
    TSpeedButton* b_Conta;
    TLabel* Label14;
    TLabel* Label3;
    TLabel* Label11;
    TLabel* Label4;
    TLabel* Label12;
    TDateTimeEdit* QuorvelDateTimeEdit1;
    TDateTimeEdit* QuorvelDateTimeEdit2;
    TSpeedButton* b_executa;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TPopupMenu* PopupMenu2;
    TMenuItem* Executar1;
    TSpeedButton* btnPorTitulo;
    TSpeedButton* bEstornar;
    TQuery q_VerificaCredito;
    TQuery Q_GeraMovimento;

    bool pEstornar = false;
    double sequencial_agencia = 0;
    int indice_conta = 0;
    QString indice_descr;
    int plano_contas_unificado = 0;
    double sequencial_conta_corrente = -1;
    double id_credito_indefinido = 0;
    bool chamadaDoAcertoPasta = false;
    QVariant codigoCliente;
    QVariant v_sequencialConta;
    QString new_value;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void b_ContaClick(QObject* Sender);
    void Edit2Exit(QObject* Sender);
    void CliqueCheck(QObject* Sender);
    void b_executaClick(QObject* Sender);
    void Q_Identificao_CreditoBeforeOpen(TDataSet& DataSet);
    void Q_Identificao_CreditoAfterScroll(TDataSet& DataSet);
    void Q_Identificao_CreditoAfterInsert(TDataSet& DataSet);
    void Q_Identificao_CreditoBeforePost(TDataSet& DataSet);
    void Q_Identificao_CreditoAfterPost(TDataSet& DataSet);
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    void bEstornarClick(QObject* Sender);
    void btnPorTituloClick(QObject* Sender);
    void B_PrintClick(QObject* Sender);
    // The company chosen in the company box: the current row of Q_Empresa,
    // which the box moves to.
    double Empresa();
    // The credit reports over the list's rows, made at their first use.
    TRelatorios_Identificacao_Credito& Relatorios();
    // The font colour of a row by its state.
    QColor CorDaLinha(int recNo) const;

private:
    TField& Campo(const char* nome) { return Q_Identificao_Credito.FieldByName(QString::fromLatin1(nome)); }
    void GeraMovimentoDevolucao();
    void ValidaHistorico();

    std::unique_ptr<TRelatorios_Identificacao_Credito> relatorios_;
};

extern TF_Identificacao_Credito* F_Identificacao_Credito;
