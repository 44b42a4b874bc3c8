#pragma once
// The Banco do Brasil boleto of an invoice's titles.

class TDataSet;
class TRDprint;

void ImprimeBoletosNotaSaidaBancoDoBrasil(TDataSet* dados, TRDprint* impressora);
