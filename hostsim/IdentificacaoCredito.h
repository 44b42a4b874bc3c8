#pragma once
// The host's credit identification job: it calls the plug-in's credit
// list modally and, when no one sits at the screen, works it as a user
// would: the Bradesco account's credits listed, a credit entered by hand
// and saved in the credit form, a title settled by two credits in the
// identification by title, a credit identified in the credit form by a
// title, a cheque and a return, the analytic report previewed, the list
// left.

#include "platform/db/TarveloHostConnection.h"

#include <QStringList>
#include <cstdint>

using TCreditoExport = void (*)(void*, std::uintptr_t);

// Interactive: the list is left to the user.
void RunCreditList(TCreditoExport open, bool interactive);

// The receipts of a title settled by title, one line per credit.
QStringList RecebimentosDoTitulo(const TarveloHostConnection& host, int titulo);

// What a credit was identified by: its titles, cheques and returns, one
// "what  gross  net" line each.
QStringList BaixasDoCredito(const TarveloHostConnection& host, int credito);

// The credits entered by hand, one "key  date  document  value  state" line each.
QStringList CreditosManuais(const TarveloHostConnection& host);
