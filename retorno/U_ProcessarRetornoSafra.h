#pragma once
// Safra's own 400-column payment return.

#include "host/U_Processar_Retorno.h"

void ProcessarRetornoSafra(TF_Processar_Retorno*& F_Processar_Retorno);
