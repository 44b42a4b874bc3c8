#pragma once
// The Bradesco boleto of an invoice's titles.

class TDataSet;
class TRDprint;

void ImprimeBoletosNotaSaidaBradesco(TDataSet* dados, TRDprint* impressora);
