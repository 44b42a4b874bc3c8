#pragma once
// The total discount and the total addition of a payable title, as the
// older generators and Citibank, Real and Unibanco derive them.

#include "platform/core/DateTime.h"

class TDataSet;

struct TAcrescimosDescontos {
    double Descontos = 0;   // rebate plus discount
    double Acrescimos = 0;  // expenses plus late charge
};

// The title's discount: DESCONTO, a percentage of VALOR_BRUTO when TIPO_DESCONTO is "P".
double DescontoDoTitulo(TDataSet& Arquivo);

// From the current row of Q_Arquivo; a transfer ("T") has neither.
TAcrescimosDescontos AcrescimosDescontos(TDataSet& Arquivo, TDateTime DataPagamento, TDateTime Hoje);
