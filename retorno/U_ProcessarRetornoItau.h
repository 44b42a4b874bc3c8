#pragma once
// Itaú's CNAB 240 payment return, a scheduling or a payment confirmation
// told apart by the code "00" of each detail.

#include "host/U_Processar_Retorno.h"

void ProcessarRetornoItau(TF_Processar_Retorno*& F_Processar_Retorno);
