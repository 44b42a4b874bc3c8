#pragma once
// Safra's own 400-column payment return.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorSafra();

void ProcessarRetornoSafra(TF_Processar_Retorno*& F_Processar_Retorno);
