#pragma once
// Banco Real's CNAB 240 payment return: every J read, the seu número as a
// plain number, the segment A amount and date where Real writes them.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorReal();

void ProcessarRetornoReal(TF_Processar_Retorno*& F_Processar_Retorno);
