#pragma once
// The frame of the listings of the newer forms: the one of
// U_Relatorio_Default, drawn a little differently and printed also when
// there is nothing to list.

#include "frame/forms/U_Relatorio_Default.h"

class TF_Relatorio_Default5 : public TRelatorioComRodape {
public:
    TF_Relatorio_Default5();

    TQRBand* QRBand2;
    TQRLabel* QRLabel1;
    TQRImage* QRImage1;
    TQRShape* QRShape2;
    TQRShape* ShapeRodape;

    void CarregaLogotipo() { CarregaLogotipoEm(*QRImage1); }
    void QuickRepBeforePrint(TQuickRep& Sender, bool& PrintReport);
    void QRBand2BeforePrint(TQRBand& Sender, bool& PrintBand);
};
