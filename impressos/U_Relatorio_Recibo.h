#pragma once
// The receipts dialog of the cheque form: previews or prints the receipts
// of the cheques selected in the form's grid.

#include "frame/forms/C_Print_Form.h"

class TF_Relatorio_Recibo : public TF_Print_Form {
public:
    explicit TF_Relatorio_Recibo(QWidget* owner = nullptr);

    void FormShow();
    void B_ImprimeClick(QObject* Sender);
};
