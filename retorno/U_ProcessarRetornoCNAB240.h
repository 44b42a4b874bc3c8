#pragma once
// The FEBRABAN CNAB 240 payment return of any bank.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

// The CNAB 240 reader of any bank's return: segments A, J (J-52 passed
// over), O and N, the item found by the digits after the kind letter of the
// seu número, the first code judged.
const TLeitorRetorno& LeitorCNAB240();

// The digits of the seu número, leading zeros shown; none finds no item.
TReferencia DigitosDoSeuNumero(const QString& SeuNumero);
// The seu número as it stands, when it is a number; otherwise it finds no item.
TReferencia NumeroDoSeuNumero(const QString& SeuNumero);

// The optional record after every segment J: column 15 blank, 18-19 "52".
bool RegistroJ52(const QString& Linha);

void ProcessarRetornoCNAB240(TF_Processar_Retorno*& F_Processar_Retorno);
