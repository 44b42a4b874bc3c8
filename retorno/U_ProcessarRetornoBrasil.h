#pragma once
// Banco do Brasil's payment return: the CNAB 240 return as every bank sends it.

#include "host/U_Processar_Retorno.h"

void ProcessarRetornoBrasil(TF_Processar_Retorno*& F_Processar_Retorno);
