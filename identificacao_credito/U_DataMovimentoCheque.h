#pragma once
// Asks a cheque settlement's movement date again: "&OK" writes it into the
// settlement's DATA, "&Cancela" leaves it.

#include "frame/forms/C_Filter.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"

class TF_DataMovimentoCheque : public TFilter {
public:
    TF_DataMovimentoCheque(QWidget* owner, TDataSet& Movimento);

    TMaskDateEdit* DATA;

    void B_OKClick(QObject* Sender);

private:
    TDataSet& movimento_;
};

extern TF_DataMovimentoCheque* F_DataMovimentoCheque;
