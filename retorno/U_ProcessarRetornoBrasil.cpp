#include "retorno/U_ProcessarRetornoBrasil.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

void ProcessarRetornoBrasil(TF_Processar_Retorno*& F_Processar_Retorno) {
    ExecutaRetorno(LeitorCNAB240(), *F_Processar_Retorno);
}
