#pragma once
// Banco Santander's payment remittance in CNAB 240 (bank 033, file layout
// 060, lote layouts 031, 030 and 010), written to a ".TXT" file: credits in
// segments A and B, the identified credit in segment I, boletos in J and
// J-52, taxes in N and B, bills with a bar code in O. A lote's header waits
// for its first record.

#include "host/U_Enviar_Pagamento_Banco.h"

// The arguments are the host's variables that hold its two forms.
void GeraPagamentoEletronicoSantander(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);
