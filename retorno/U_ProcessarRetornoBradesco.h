#pragma once
// Bradesco's own 500-column payment return (PAGFOR).

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorBradesco();

void ProcessarRetornoBradesco(TF_Processar_Retorno*& F_Processar_Retorno);
