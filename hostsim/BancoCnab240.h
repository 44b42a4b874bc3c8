#pragma once
// The bank's side of a CNAB 240 payment remittance: it reads the file the
// company sent and writes the return the bank sends back, by the FEBRABAN
// return layout: the same records, the file header marked as a return of
// the processing day, and every payment detail (segments A, J, O and N)
// with its payment date and its occurrence codes. The bank answers:
//   "AD" a DOC (form of launch 03), which the clearing no longer takes;
//   "CC" a bar code whose general check digit is wrong (a segment J of
//        zeros, a PIX, has none);
//   "AR" an amount of zero;
//   "AP" a payment date that is no date or has passed;
//   "BD" a payment dated after the processing day, or any payment of a
//        scheduling confirmation: scheduled;
//   "00" any other: paid.
// Only a paid segment A carries the date and amount the bank paid
// (columns 155-177); any other carries zeros there.

#include "hostsim/RespostaBanco.h"

#include <QString>

// Itaú, Santander and HSBC answer in their own layouts: each segment's
// date and amount where the bank writes them, HSBC's kind of return at
// header column 181. Raises EInOutError when the remittance cannot be read
// or is no CNAB 240 remittance, and when the return cannot be written.
void RespondeRemessaCnab240(const QString& remessa, const QString& retorno, TDateTime processamento,
                            TResposta resposta = TResposta::Pagamento);
