#pragma once
// Citibank's payment file: a "PAY" line of 600 columns for every title and
// transfer, then one "TRL" line of 100 with their count and total; no header.

#include "host/U_Enviar_Pagamento_Banco.h"

void GeraPagamentoEletronicoCitiBank(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
