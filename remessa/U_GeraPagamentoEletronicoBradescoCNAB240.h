#pragma once
// Banco Bradesco's remittance in CNAB 240 (bank 237, file layout 089,
// density 01600, with PIX): one lote per pair of purpose and modality,
// with the segments A, B, J, J-52, N, O and W its modality calls for.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoBradescoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
