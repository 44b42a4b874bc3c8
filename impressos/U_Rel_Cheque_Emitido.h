#pragma once
// The list of issued cheques: the cheques of a print range by supplier in
// date order, with the titles each paid, subtotals per supplier group and
// the total.

#include "frame/forms/U_Relatorio_Default.h"
#include "platform/db/Query.h"

class TF_Rel_Cheque_Emitido : public TF_Relatorio_Default {
public:
    TF_Rel_Cheque_Emitido();

    TQuery Q_Relatorio;
    TQRLabel* QRLabel2;
    TQRGroup* QRGroup1;
    TQRBand* QRBand3;
    TQRBand* QRBand6;
    TQRBand* QRBand5;
    TQRExpr* QRExpr1;  // the supplier group's subtotal
    TQRExpr* QRExpr2;  // the total

    // The cheques of these movements; none gives the empty report.
    void Seleciona(const QList<double>& movimentos);
    void QRBand2BeforePrint(TQRBand& Sender, bool& PrintBand);
};
