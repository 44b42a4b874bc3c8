#pragma once
// The modal form in which one record of a list is inserted, changed or
// shown, and through which a record is deleted. It edits the current
// record of the caller's query (cached updates on "Data_Base"); a save or
// a delete posts it, applies the cached updates, runs OnCommit and
// commits, all in one transaction. A caller that opened the transaction
// before (to write with the record) has it committed by the save; a failed
// save leaves it open, with the caller's writes, for another save or for
// the caller to roll back. A user without the update right sees the
// record with every action but the close ones disabled.

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <vector>

// Runs inside each save (false) or delete (true) transaction, before the commit.
using TOnCommit = std::function<void(bool Exclusao)>;

// What the read-only mode changed of one control, to give it back.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
};

class TF_DetailGrid2 : public TForm, public TToolBarPanel {
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr);

    TPopupMenu* PopupMenu1;
    TMenuItem* Novo1;
    TMenuItem* Grava1;
    TMenuItem* Sair1;
    // Bound by descendants to their detail lists, whose menu it becomes.
    TPopupMenu* PopupMenu2;
    TMenuItem* Adiciona1;
    TMenuItem* Modifica1;
    TMenuItem* Exclui1;
    TSpeedButton* B_Novo;
    TSpeedButton* B_Grava;
    TSpeedButton* B_Sair;

    // The controls the read-only mode disabled, with their states before.
    std::vector<TSavedObject> SavedObjects;
    // The form's show handler while the read-only mode holds it.
    std::function<void()> SavedOnShow;
    bool SaveObjectsNow = false;  // the next activation enters the read-only mode
    TQuery* MainTable = nullptr;   // the caller's, never freed here
    QWidget* FirstTabField = nullptr;  // gets the focus when the form is shown
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    TOnCommit OnCommit;

    void NovoRegistro(TQuery& MTable);
    // Read-only when the user lacks the update right.
    void AlteraRegistro(TQuery& MTable);
    // After the user's confirmation.
    void ExcluiRegistro(TQuery& MTable);
    // With saving and inserting disabled; the record's state is left alone.
    void ConsultaRegistro(TQuery& MTable);

    virtual void Novo();
    void Altera();
    // On error the save's writes are rolled back and the record is in edit
    // mode again, its changes still pending; the error goes on.
    virtual void Grava();
    void Cancela();
    // Writes the focused data edit into its field and runs its exit handler
    // once; a box of the record holding a text its field refuses stops it
    // first (VerificaDigitados).
    void ExecutaOnExit();
    // A box of the record whose text its field refuses, or a date box whose
    // text is no date or none, stops the save with its message, the focus
    // on it.
    void VerificaDigitados();
    // An amount of the record its field refuses (TField::AmountRefusal)
    // stops the save with its message, the focus on its box; the boxes
    // open to typing are checked first, in their order.
    virtual void VerificaValores();

    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Grava1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(TCloseAction& Action);
    void FormKeyPress(QChar& Key);

private:
    // Reads the rights, then gives back what the read-only mode changed.
    void Prepara();
    void Restaura();
    // Shows the form modally; a record it leaves unfinished is cancelled.
    void Mostra();
    // Runs the step on MainTable in a transaction with OnCommit and commits.
    // An open transaction is joined: on error only the step and OnCommit are
    // rolled back (to a savepoint) and the transaction stays open for its
    // owner. Then the undo runs and the error goes on.
    void NaTransacao(const std::function<void()>& passo, bool exclusao, const std::function<void()>& desfaz);
};
