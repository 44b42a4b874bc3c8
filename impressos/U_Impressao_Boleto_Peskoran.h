#pragma once
// The Peskoran boleto, on the page as the host set it.

class TDataSet;
class TRDprint;

void ImpressaoBoletoPeskoran(TDataSet* dados, TRDprint* impressora);
