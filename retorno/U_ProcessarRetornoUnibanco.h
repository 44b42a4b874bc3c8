#pragma once
// Unibanco's own payment return, of record types 1 and 2.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorUnibanco();

void ProcessarRetornoUnibanco(TF_Processar_Retorno*& F_Processar_Retorno);
