#pragma once
// Unibanco's "CONTAS A PAGAR" file of 320 columns: a header "0", a detail
// for every item in the layout of its modality (type "1" for the bank's own
// boletos, "2" for the rest), and a trailer "9".

#include "host/U_Enviar_Pagamento_Banco.h"

#include <QString>

void GeraPagamentoEletronicoUnibanco(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha);

// The control number of a type "2" detail, 18 digits, as the database
// computes it from the payee's data, the amount and the operation digit.
QString NumeroControleUnibanco(const QString& DadosFavorecido, double Valor, const QString& TipoOperacao);
