#pragma once
// The cheque printing form: the user picks a bank, agency and account,
// reviews the account's cheques waiting for a number in the work table and
// prints a range of them; printing a face numbers the cheque's movement.
// The work table is the form's own temporary table on the connection, so
// opening the form commits nothing and two forms never share rows.

#include "frame/NumEdit.h"
#include "frame/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"
#include "platform/textprint/RDprint.h"
#include "platform/ui/DataGrid.h"

#include <QMap>

class TF_Impressao_Cheque_Modifica_Morvent;
struct TGeometriaCheque;

// An IN list of n bound values ":in0, :in1, ..." and their binding; no
// value gives "NULL", which nothing equals.
QString ParametrosIn(qsizetype n);
void LigaParametrosIn(TQuery& q, const QList<double>& valores);

class TF_Impressao_Cheque_Morvent : public TF_Single_Form {
public:
    explicit TF_Impressao_Cheque_Morvent(QWidget* owner = nullptr);
    ~TF_Impressao_Cheque_Morvent() override;

    TNumEdit* QuorvelSpinEdit1;  // bank
    TEdit* Edit1;                // agency
    TNumEdit* QuorvelSpinEdit2;  // account
    TNumEdit* QuorvelSpinEdit3;  // first cheque number
    TNumEdit* QuorvelSpinEdit4;  // last cheque number
    TEdit *Edit2, *Edit3, *Edit4;
    TSpeedButton *b_conta, *SpeedButton3, *SpeedButton4;  // bank, agency and account searches
    TSpeedButton* b_executa;
    TDBGrid* DBGrid1;
    TDBEdit* DBEdit1;
    TSpeedButton *b_adiciona, *b_modifica, *b_exclui, *B_Print, *b_verso, *SpeedButton1, *b_relacao, *SpeedButton2,
        *B_selecionar;

    TQuery TB_Work_Cheque, TB_Banco, Q_Total, Q_Cheque, Q_Update_Movimento, Q_Parametros, Q_Impressao_Verso, Q_Impressao;
    TUpdateSQL UpdateWorkCheque;
    TExtenso Extenso1;
    TRDprint RDprint1;

    std::int32_t seq_conta = 0;
    QString clausula_in_movimento;
    TF_Impressao_Cheque_Modifica_Morvent* F_Modifica = nullptr;  // the payee edit, kept while the form lives

    // The work table's name, for the statements of the cheque dialogs.
    const QString& WorkCheque() const { return workCheque_; }
    // Lists the movement ":movimento" in the work table as the opening load lists every cheque.
    QStringList InsereWorkCheque() const;
    // The movements of the grid's selected rows, in the table's order.
    QList<double> MovimentosSelecionados();

    void FormCreate();
    void FormDestroy();
    void QuorvelSpinEdit1Exit(QObject* Sender);
    void Edit1Exit(QObject* Sender);
    void QuorvelSpinEdit2Exit(QObject* Sender);
    void b_contaClick(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void b_executaClick(QObject* Sender);
    void b_adicionaClick(QObject* Sender);
    void b_modificaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void b_excluiClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void b_relacaoClick(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void B_PrintClick(QObject* Sender);
    void b_versoClick(QObject* Sender);
    void B_selecionarClick(QObject* Sender);
    // Prints the faces of the range and, once the job reached the printer,
    // numbers their movements; the movements numbered, in order (none when
    // the set-up was cancelled). A failed send numbers nothing.
    QList<double> Imprime_Cheque(QObject* Sender);
    void Impressao_Verso(QObject* Sender);

    // Shows the account's cheques still to print and enables the actions by them.
    void MostraConta();
    // Writes what was posted or deleted in the work table through.
    void GravaWorkCheque();

private:
    struct TChequeImpresso {
        double movimento;
        QString documento, nominal;
        QString lido;  // the movement's number before printing
    };
    QList<TChequeImpresso> ImprimeFaces(const TGeometriaCheque& g, const QMap<double, QString>& lidos);
    QMap<double, QString> ConfereNumeracao();
    static QString FolhasNulas(const QList<TChequeImpresso>& cheques);
    void NumeraCheques(const QList<TChequeImpresso>& cheques);
    void HabilitaAcoes();
    void PosicionaBanco();
    void AbreCheques();
    void ReabreTotal();
    bool Imprime(const char* pergunta);

    QString workCheque_;
    std::int32_t sequencialAgencia_ = 0;
    double numeroCheque_ = 0;
};

extern TF_Impressao_Cheque_Morvent* F_Impressao_Cheque_Morvent;
