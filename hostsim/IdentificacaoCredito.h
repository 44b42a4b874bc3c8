#pragma once
// The host's credit identification job: it calls the plug-in's credit
// list modally and, when no one sits at the screen, works it as a user
// would: the Bradesco account's credits listed, a credit entered by hand
// and saved in the credit form, a title settled by two credits in the
// identification by title, the analytic report previewed, the list left.

#include <QStringList>
#include <cstdint>

class THostDatabase;

using TCreditoExport = void (*)(void*, std::uintptr_t);

// Interactive: the list is left to the user.
void RunCreditList(TCreditoExport open, bool interactive);

// The receipts of a title settled by title, one line per credit.
QStringList RecebimentosDoTitulo(THostDatabase& db, int titulo);

// The credits entered by hand, one "key  date  document  value  state" line each.
QStringList CreditosManuais(THostDatabase& db);
