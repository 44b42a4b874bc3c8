#pragma once
// The problems of a remittance run, printed over the log's rows of the
// batch (its parameter sequencial_pagamento) with each title's number and
// supplier.

#include "frame/forms/U_Relatorio_Default.h"
#include "platform/db/Query.h"

class TF_Relatorio_Log_Remessa_Pagfor : public TF_Relatorio_Default {
public:
    TF_Relatorio_Log_Remessa_Pagfor();

    TQuery Q_Relatorio{QStringLiteral("Data_Base")};
    TQRLabel* QRLabel2;   // company
    TQRLabel* QRLabel11;  // batch number
    TQRLabel* QRLabel3;   // payment date
    TQRBand* ColumnHeaderBand1;
    TQRBand* DetailBand1;
};

extern TF_Relatorio_Log_Remessa_Pagfor* F_Relatorio_Log_Remessa_Pagfor;
