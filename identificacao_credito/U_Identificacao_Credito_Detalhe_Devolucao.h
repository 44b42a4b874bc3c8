#pragma once
// The entry of one partial return of a credit: the debit movement's
// account, history, kind, document, payee, cost object, date and value,
// with their lookups and searches. The credit form opens it with
// NovoRegistro (or deletes with ExcluiRegistro) on its returns query,
// whose after-insert, before-post and after-post write the movement and
// its link; the controls are bound to that query while the form is shown.

#include "frame/forms/C_DetailGrid2.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

class TF_Identificacao_Credito_Detalhe_Devolucao : public TF_DetailGrid2 {
public:
    explicit TF_Identificacao_Credito_Detalhe_Devolucao(QWidget* owner = nullptr);

    TDBEdit* DBEdit3;  // NUMERO_CONTA
    TSpeedButton* b_Conta;
    TDBText *DBText3, *DBText4, *DBText5, *DBText6, *DBText7;
    TDBEdit* DBEdit5;  // CODIGO_HISTORICO
    TSpeedButton* b_historico;
    TDBText* DBText1;
    TDBEdit* DBEdit6;  // CODIGO_ESPECIE_MOVIMENTO
    TSpeedButton* b_especie;
    TDBEdit* DBEdit7;  // DOCUMENTO
    TDBEdit* DBEdit2;  // NOMINAL
    TLabel* lbEmpenho;
    TDBEdit* DBEdtEmpenho;
    TSpeedButton* b_empenho;
    TDBText* DBText2;
    TDBDateTimeEdit* cxDBDateEdit1;
    TDBEdit* DBEdit1;  // VALOR

    void FormShow();
    void FormClose(TCloseAction& Action);
    void b_ContaClick(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void b_historicoClick(QObject* Sender);
    void DBEdit5Exit(QObject* Sender);
    void b_especieClick(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    void DBEdtEmpenhoExit(QObject* Sender);

private:
    void Liga(TQuery* Q);
    bool Editando() const;
    bool PlanoUnificado() const;
    TField& Campo(const char* Nome) const { return MainTable->FieldByName(QString::fromLatin1(Nome)); }
    // The search's pick into the field; false when it was cancelled.
    bool Escolhe(const char* Campo, const QStringList& Sql, int Resultado, bool Palavra);
};

extern TF_Identificacao_Credito_Detalhe_Devolucao* F_Identificacao_Credito_Detalhe_Devolucao;
