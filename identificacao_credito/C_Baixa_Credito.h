#pragma once
// The settlement forms of a credit: how one receivable title or one
// pre-dated cheque is settled against the credit list's current credit.
// They share the amounts (gross, two surcharges and two discounts, each
// with its ledger account, and net), the suggestion line, the company's
// flags that open each amount and account to typing, its default accounts
// and the account searches.
//
// A caller holds one form and the query whose rows are the settlements
// (Q below; its update object writes a settlement):
//   F->NovaBaixa(Q)      a new settlement: inserts a row into Q (Q's
//                        after-insert fills it) and shows the form with
//                        the amounts open; "&Grava" posts the row, applies
//                        it and writes its link to the credit in one
//                        transaction. A row not saved is cancelled.
//   F->ModificaBaixa(Q)  the current row of Q with the amounts read only:
//                        only the accounts change, no link is written.
//   F->GravaSemMostrar(Q, passo)  the quick settlement: Q's row, inserted
//                        by the caller, is saved as "&Grava" saves it, the
//                        form unseen, with the caller's commit step in
//                        place of the form's link.
//   F->ExcluiBaixa(Q)    deletes the current row of Q after its question.
// Each of these runs the caller's AoGravar last inside its transaction.
// Afterwards Q browses the row written, or is back as it was. The
// controls are bound to Q only while a settlement is open.

#include "frame/forms/C_DetailGrid2.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

#include <array>

// The accounts of a settlement row, in the settlement family's order: the
// account number typed, the ledger key it feeds, its description, and its
// name in the messages.
struct TContaBaixa {
    const char *numero, *chave, *descricao, *nome;
};
extern const TContaBaixa ContasDaBaixa[4];

// What the account check of a settlement row refuses besides an account
// with accounts below it.
struct TRecusasDeConta {
    bool Inexistente;  // a number no account of the company has
    bool Inativa;      // an inactive account; a number no account has reads as inactive
};

// The row's four account numbers turned into ledger keys, in the order of
// ContasDaBaixa: a number null or 0 clears its key; any other is looked up
// by Consulta (:numero_conta, :codigo_empresa) in the company, and an
// account refused stops the post with its message (error, OK).
void VerificaContasDaBaixa(TDataSet& Baixa, TQuery& Consulta, double Empresa, TRecusasDeConta Recusas);

// The colours the family paints its edits with.
enum class TCor { clWindow, clBtnFace, clMenu };
void Pinta(QWidget* Controle, TCor Cor);
TCor CorDe(const QWidget* Controle);

// An amount of the settlement with its ledger account.
struct TLinhaBaixa {
    TDBEdit* Valor;
    TDBEdit* Conta;
    TSpeedButton* Botao;
    TDBText* Descricao;
    QString CampoValor, CampoConta, CampoDescricao;
    double* ContaPadrao;  // the company's default account number, 0 when none
};

// The net amount from the gross, or the gross from the net; nulls are 0.
double LiquidoDoBruto(double Bruto, double Acrescimo1, double Acrescimo2, double Desconto1, double Desconto2);
double BrutoDoLiquido(double Liquido, double Acrescimo1, double Acrescimo2, double Desconto1, double Desconto2);

class TF_Baixa_Credito : public TF_DetailGrid2 {
public:
    // Where the family's members differ.
    struct TMembro {
        QString Programa;             // the number marking the statements
        bool SomenteContasAtivas;     // the search offers active accounts only
        bool RecalculaSempre;         // recomputes in any state of the row
        bool SugestaoNaSaidaLiquido;  // leaving the net amount refreshes the suggestion
    };

    TF_Baixa_Credito(QWidget* owner, const TMembro& membro);

    TRadioButton* Radio_Bruto;
    TRadioButton* Radio_Liquido;
    TDBEdit* DBEdit1;  // VALOR_BRUTO
    TDBEdit* DBEdit6;  // VALOR_LIQUIDO
    TDBEdit *DBEdit7, *DBEdit8, *DBEdit9, *DBEdit10;     // ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2
    TDBEdit *DBEdit11, *DBEdit12, *DBEdit13, *DBEdit14;  // their accounts
    TSpeedButton *b_ca1, *b_ca2, *b_cd1, *b_cd2;
    TDBText *DBText6, *DBText7, *DBText8, *DBText9;  // the accounts' descriptions
    TLabel* Label1;  // "Acr/Desc Sugerido"
    TLabel* Label2;
    // What is settled, filled by each member above the amounts.
    QGridLayout* Bloco;

    double v_conta_acrescimo1 = 0, v_conta_acrescimo2 = 0, v_conta_desconto1 = 0, v_conta_desconto2 = 0;

    void NovaBaixa(TQuery& Q);
    void ModificaBaixa(TQuery& Q);
    // The current row of Q with the amounts open, nothing written by the
    // form: how the identification by title details its title or cheque.
    void EditaBaixa(TQuery& Q);
    void GravaSemMostrar(TQuery& Q, TOnCommit Passo);
    void ExcluiBaixa(TQuery& Q);
    // What the caller writes with every settlement saved or deleted, after
    // the settlement and before the commit: the credit's identification date.
    std::function<void()> AoGravar;
    // The six amount edits writable (clWindow) or read only (clBtnFace).
    void LiberaValores(bool Liberar);

    void Verifica_Opcao(QObject* Sender = nullptr);
    virtual void Atualiza_Valor();
    void SugereConta(TLinhaBaixa& Linha);
    // Reads the company's parameters and applies its flags to the edits.
    void AplicaParametros();
    void ContaClick(int Linha);
    // The account picked in the search goes into the row, then its exit runs.
    virtual void EscolheConta(int Linha, const QVariant& Conta);
    virtual void ContaExit(int Linha);
    // A surcharge or discount above 0 whose account edit is empty stops the
    // save with its message.
    void VerificaFaltaConta();
    // The amounts of a settlement open to typing (Tag 0), the one not
    // typed (net or gross) recomputed first, each by what its field may hold.
    void VerificaValores() override;
    virtual void B_GravaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void FormShow();

    std::array<TLinhaBaixa, 4> Linhas;

protected:
    // The step that writes the link, installed at every show.
    virtual TOnCommit PassoCommit() = 0;
    // The member's own steps at the end of the show.
    virtual void AoMostrar() {}
    bool Editando() const;
    TField& Campo(const QString& Nome) const { return MainTable->FieldByName(Nome); }
    // The company selected in the credit list.
    double Empresa() const;
    // The block of a settlement: what is settled ("Título", "Cheque") with
    // its species and number, the customer (unless CampoCliente is empty),
    // due date, value, the open value at the base date and today's.
    struct TBloco {
        QString Rotulo;
        const char *CampoNumero, *CampoVencimento, *CampoDataBase, *CampoCliente;
    };
    void MontaBloco(const TBloco& Bloco);
    // A caption of the block, and a text of the block showing a field of the row.
    TLabel* Legenda(int Linha, int Coluna, const QString& Texto);
    TDBText* Texto(int Linha, int Coluna, const char* Nome, const QString& CampoTexto, int Colunas = 1);
    // The suggestion line from the row's open and net values.
    void Sugestao();

    const TMembro Membro;

private:
    void Liga(TQuery* Q);
    // The commit step: the settlement's own, then AoGravar.
    TOnCommit ComAoGravar(TOnCommit Passo);
    // Runs the operation with that commit step, the empty one afterwards.
    void ComPasso(TOnCommit Passo, const std::function<void()>& Operacao);
    // Runs the opening; the controls leave the row afterwards, also on error.
    void AbreBaixa(const std::function<void()>& Abre);

    std::vector<std::pair<TDBText*, QString>> textosBloco_;
};
