#pragma once
// The Banco Real boleto of an invoice's titles, with the invoice numbers of a cooperative.

class TDataSet;
class TRDprint;

void ImprimeBoletosNotaSaidaReal(TDataSet* dados, TRDprint* impressora);
