#pragma once
// HSBC's payment remittance in CNAB 240 (bank 399, file and lote layout
// 020, density 01600, "CPG" and "Y2K" in the file header): credits in
// segments A and B, with D for an INSS item (modality 34), and boletos in
// segment J; the records of one item share its number in the lote.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoHSBC(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
