#pragma once
// Banco do Brasil's payment return: the CNAB 240 return as every bank sends it.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorBrasil();

void ProcessarRetornoBrasil(TF_Processar_Retorno*& F_Processar_Retorno);
