#pragma once
// Banco Real's remittance in CNAB 240 (bank 356, file layout 040, lote
// layout 010 or 030): Banco do Brasil's records with Real's own fields,
// segment forms and amounts.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoReal(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
