#pragma once
// The host's cheque printing job: it calls the plug-in's cheque form
// modally and, when no one sits at the screen, works the form as a user
// would: the Bradesco bank with its default account, the cheques listed,
// their faces, backs and copies printed and the issued-cheque list shown,
// then the printed cheques listed again and their receipts shown.

#include "platform/db/TarveloHostConnection.h"

#include <QString>
#include <QStringList>
#include <cstdint>

using TChequeExport = void (*)(void*, std::uintptr_t);

// Interactive: the form is left to the user.
void RunChequeForm(TChequeExport open, bool interactive);

// The numbers the printing gave the demo's account 3, one "number  payee" line per cheque.
QStringList ChequesNumerados(const TarveloHostConnection& host);
