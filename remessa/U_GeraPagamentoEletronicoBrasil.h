#pragma once
// Banco do Brasil's remittance in CNAB 240 (bank 001, file layout 030,
// lote layout 020): one lote per pair of purpose and modality, with the
// segments A, B, J, J-52, N, O and W its modality calls for.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoBrasil(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
