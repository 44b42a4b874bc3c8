#pragma once
// Bradesco's own 500-column payment return (PAGFOR).

#include "host/U_Processar_Retorno.h"

void ProcessarRetornoBradesco(TF_Processar_Retorno*& F_Processar_Retorno);
