#pragma once
// What the bank stand-in's answers share, whatever the layout: how it
// writes a field of a line and how it judges a payment.

#include "platform/core/DateTime.h"
#include "retorno/U_RetornoPagamento.h"

#include <QString>
#include <optional>

// What the bank sends: the confirmation that the payments are scheduled,
// on receipt (every item it accepts "BD"; HSBC's consistency return), or
// the return of its processing day.
enum class TResposta { Agendamento, Pagamento };

// The text in the columns, cut or filled with blanks to their width; an
// empty range writes nothing.
void Substitui(QString& linha, TColunas colunas, const QString& texto);
QString Zeros(TColunas colunas);
bool SoDigitos(const QString& texto);  // ASCII digits, at least one

// A date of a bank file by its mask ("ddmmyyyy", "yyyymmdd", "ddmmyy" of
// the years 2000); none when the text is no such date.
std::optional<TDateTime> DataDoArquivo(const QString& texto, const QString& formato);

// A payment as its remittance states it.
struct TPagamento {
    bool doc = false;
    QString recusaDoLeiaute{};  // a refusal of the layout's own, after a DOC's
    bool valorZero = false;
    std::optional<TDateTime> data{};
};

enum class TDesfecho { Pago, Agendado, Recusado };

struct TJulgamento {
    TDesfecho desfecho;
    QString motivo{};  // of a refusal
};

// A DOC, which the clearing no longer takes, is refused "AD"; then the
// layout's own refusal; an amount of zero "AR"; a payment date that is no
// date or has passed "AP". A payment dated after the processing day, or
// any of a scheduling confirmation, is scheduled; any other paid.
TJulgamento JulgaPagamento(const TPagamento& pagamento, TDateTime processamento, TResposta resposta);
