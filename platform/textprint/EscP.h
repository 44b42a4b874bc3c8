#pragma once
// A text job as the bytes of an Epson ESC/P dot-matrix printer: reset,
// line spacing, page length and default pitch, then each page line by line
// with every text at its absolute column in its font sets, a form feed
// after each page, and the reset again, so that the next job starts from
// the printer's defaults. The printer gets printable ASCII only: accented
// letters as their plain letters (see platform/core/PlainAscii.h).

#include "platform/textprint/RDprint.h"

#include <QByteArray>

QByteArray RenderEscP(const TTrabalhoTexto& trabalho);

// A print file (Windows-1252 text with the printer's codes) as the printer
// takes it: its letters plain ASCII, its codes kept, then the reset.
QByteArray EscPDoArquivo(QByteArrayView arquivo);
