#pragma once
// Santander's CNAB 240 payment return, with its segment I; a remittance
// given in its place gets the bank's warning.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorSantander();

void ProcessarRetornoSantander(TF_Processar_Retorno*& F_Processar_Retorno);
