#pragma once
// Itaú's CNAB 240 payment return, a scheduling or a payment confirmation
// told apart by the code "00" of each detail.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorItau();

void ProcessarRetornoItau(TF_Processar_Retorno*& F_Processar_Retorno);
