#pragma once
// The FEBRABAN CNAB 240 remittance for any bank that takes the standard:
// the bank code comes from the paying account, the file layout version and
// the recording density from the bank registry.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
