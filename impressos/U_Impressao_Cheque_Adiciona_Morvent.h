#pragma once
// Lists the account's cheques again for printing, one at a time: those not
// yet numbered, or those numbered in a period, for a reprint. A cheque
// already listed is not offered.

#include "frame/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

class TF_Impressao_Cheque_Morvent;

class TF_Impressao_Cheque_Adiciona_Morvent : public TF_Single_Form {
public:
    TF_Impressao_Cheque_Adiciona_Morvent(TF_Impressao_Cheque_Morvent& cheques, QWidget* owner = nullptr);
    ~TF_Impressao_Cheque_Adiciona_Morvent() override;

    TDBRadioGroup* QuorvelRadioGroup1;  // "0" not printed, "1" printed
    TMaskDateEdit* QuorvelDateTimeEdit1;
    TMaskDateEdit* QuorvelDateTimeEdit2;
    TSpeedButton* b_executa;
    TDBGrid* DBGrid1;
    TSpeedButton* b_cancela;
    TQuery Q_Nao_Impresso, Q_Impresso;

    void FormCreate();
    void QuorvelRadioGroup1Click(QObject* Sender);
    void b_executaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void b_cancelaClick(QObject* Sender);

private:
    bool Impressos() const;
    void Reabre(TQuery& q);

    TF_Impressao_Cheque_Morvent& cheques_;
};
