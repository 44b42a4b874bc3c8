#pragma once
// HSBC's CNAB 240 payment return: segments A and J, transfer lotes matched
// against the transfer items, the first code judged by the kind of return
// the header states.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorHSBC();

void ProcessarRetornoHSBC(TF_Processar_Retorno*& F_Processar_Retorno);
