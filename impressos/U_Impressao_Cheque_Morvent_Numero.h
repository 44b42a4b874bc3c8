#pragma once
// Asks the number of the first cheque copy: OK or Cancel as its modal result.

#include "frame/NumEdit.h"
#include "frame/forms/C_Filter.h"

class TF_Impressao_Cheque_Morvent_Numero : public TFilter {
public:
    explicit TF_Impressao_Cheque_Morvent_Numero(QWidget* owner = nullptr);

    TNumEdit* QuorvelSpinEdit1;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
};
