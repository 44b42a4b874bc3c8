#pragma once
// The Trasolene duplicata: one print job per title the host chose
// (TORVA.CLAUSULA_IN key 2) on the invoice form's duplicata printer, with
// the special conditions asked once per host form; a title is marked
// printed when the user accepts the printer.

#include <QString>

class TF_Nota_Faturada;

void ImpressaoDuplicataTrasolene(TF_Nota_Faturada* F_Nota_Faturada);

// The digits of the text grouped as a CNPJ (99.999.999/9999-99) or a CPF
// (999.999.999-99), left-filled with zeros; the result also replaces the
// text. A text without digits is left as it stands.
QString FormataCNPJ(QString& Texto);
QString FormataCPF(QString& Texto);
