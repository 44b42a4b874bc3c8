#pragma once
// Bradesco's supplier-payment file (PAGFOR) of 500 columns: a header, a
// detail for every title and transfer, and a trailer.

#include "host/U_Enviar_Pagamento_Banco.h"

void GeraPagamentoEletronicoBradesco(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
