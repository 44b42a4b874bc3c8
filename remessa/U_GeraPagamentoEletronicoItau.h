#pragma once
// Banco Itaú's payment remittance in CNAB 240 (bank 341, file layout 080,
// lote layout 040): one lote per pair of purpose and modality, with the
// segments A, B, J, J-52, N and O its modality calls for, PIX by key and
// by QR code included.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoItau(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
