#pragma once
// Unibanco's own payment return, of record types 1 and 2.

#include "host/U_Processar_Retorno.h"

void ProcessarRetornoUnibanco(TF_Processar_Retorno*& F_Processar_Retorno);
