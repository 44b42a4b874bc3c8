#pragma once
// Bradesco's CNAB 240 payment return: the CNAB 240 return of bank 237, whose
// seu número is any digits it carries.

#include "host/U_Processar_Retorno.h"
#include "retorno/U_RetornoPagamento.h"

#include <QString>

// The digits of the text as a number, 0 when it has none; it never fails.
double ValorSomenteNumeros(const QString& Texto);

// The layout's columns and rules, as the reader reads them.
const TLeitorRetorno& LeitorBradescoCNAB240();

void ProcessarRetornoBradescoCNAB240(TF_Processar_Retorno*& F_Processar_Retorno);
