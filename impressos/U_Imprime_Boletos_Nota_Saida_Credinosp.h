#pragma once
// The Credinosp boleto of an invoice's titles, with the invoice numbers of a cooperative.

class TDataSet;
class TRDprint;

void ImprimeBoletosNotaSaidaCredinosp(TDataSet* dados, TRDprint* impressora);
