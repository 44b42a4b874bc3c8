#pragma once
// The library's main unit: its start-up when loaded, binding to the host's
// connection, its shut-down, and the showing of the forms it exports.

#include "platform/db/TarveloHostConnection.h"

class TForm;

namespace Tarvelo {

void LibInit();
// Adopts the host's open connection, the parameters it left in the session
// table and the language they name.
void DBSync(const TarveloHostConnection* handle);
void LibExit();
// Modal: after the check of the server's clock against the local one, and
// the form is freed afterwards. Modeless: shown and left to its owner.
void ShowForm(TForm* form, bool modal);

}  // namespace Tarvelo
