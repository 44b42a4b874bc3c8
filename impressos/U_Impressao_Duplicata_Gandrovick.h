#pragma once
// The Gandrovick duplicata: every duplicata of the invoices the host chose
// (TORVA.CLAUSULA_IN key 0), 36 lines each, into the print file "Dup.txt"
// with the printer's control codes, then sent to the printer unchanged;
// their titles are marked printed once the printer took the file.

class TF_Nota_Faturada;

void ImpressaoDuplicataGandrovick(TF_Nota_Faturada* F_Nota_Faturada);
