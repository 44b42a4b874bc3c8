#pragma once
// The FEBRABAN CNAB 240 payment return of any bank.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The CNAB 240 reader of any bank's return but those of the banks with a
// layout of their own: segments A, J (J-52 passed over), O and N, the item
// found by the number after the kind letter of the seu número, the first
// code judged.
const TLeitorRetorno& LeitorCNAB240();

// The optional record after every segment J: column 15 blank, 18-19 "52".
bool RegistroJ52(const QString& Linha);
// A J-52 whatever its column 15: "52" in columns 18-19, where a segment J
// has the 44 digits of its bar code.
bool ComplementoJ52(const QString& Linha);

void ProcessarRetornoCNAB240(TF_Processar_Retorno*& F_Processar_Retorno);
