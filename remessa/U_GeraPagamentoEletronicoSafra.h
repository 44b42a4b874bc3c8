#pragma once
// Safra's supplier-payment file of 400 columns: a header, a detail for
// every title and transfer in the form its modality calls for (account
// credit, cheque or boleto), and a trailer.

#include "host/U_Enviar_Pagamento_Banco.h"

void GeraPagamentoEletronicoSafra(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
