#pragma once
// Corrects the payee of one listed cheque; the number and amount are shown
// only. The payee reaches the movement when the face is printed.

#include "frame/forms/C_Detail_Grid.h"
#include "platform/ui/DataGrid.h"

class TF_Impressao_Cheque_Modifica_Morvent : public TF_Detail_Grid {
public:
    TF_Impressao_Cheque_Modifica_Morvent(QWidget* owner, TDataSet* workCheque);
    ~TF_Impressao_Cheque_Modifica_Morvent() override;

    TDBEdit* DBEdit1;  // DOCUMENTO
    TDBEdit* DBEdit3;  // VALOR
    TDBEdit* DBEdit2;  // NOMINAL

    void FormCreate();
};
