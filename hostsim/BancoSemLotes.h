#pragma once
// The bank's side of a payment remittance in the bank's own layout of no
// lotes: Bradesco's PAGFOR of 500 columns, Safra's of 400 and Unibanco's of
// 320, which Unibanco answers in 500. It reads the
// file the company sent and writes the return in the columns the bank's
// reader reads, judging every item as the CNAB 240 stand-in does: a DOC,
// an amount of zero and a payment date that is no date or has passed are
// refused ("AD", "AR", "AP"); a payment dated after the processing day, or
// any of a scheduling confirmation, is scheduled; any other is paid. Each
// layout says so in its own terms:
//   Bradesco: the records come back as sent, the header marked as a return
//     of the processing day, of kind 1 (scheduling) or 2 (payments), each
//     detail with its first occurrence code: "BW" paid, "BD" scheduled, or
//     the refusal's;
//   Safra: a scheduled item is a detail of kind "C", which has no payment
//     date; a paid or refused one of kind "L" (a credit or a cheque) or "K"
//     (a boleto), paid with status "00", refused with status "12", the
//     refusal's code and no further codes ("000"), dated the day it was
//     paid or refused;
//   Unibanco: its own boleto a record of type 1, status "17" when paid;
//     any other item one of type 2, of kind 6 (a tax form), 9 (another
//     bank's boleto) or 1 (a credit), status "52" when paid, the refusal's
//     code as its first occurrence code; the item is dated the day it was
//     paid or is to be paid, or the day it was refused.
// Only a paid item carries the amount paid.

#include "hostsim/BancoCnab240.h"

// Raises EInOutError when the remittance cannot be read or is of none of
// these layouts, and when the return cannot be written.
void RespondeRemessaSemLotes(const QString& remessa, const QString& retorno, TDateTime processamento,
                             TResposta resposta = TResposta::Pagamento);
