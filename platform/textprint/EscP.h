#pragma once
// A text job as the bytes of an Epson ESC/P dot-matrix printer: reset,
// line spacing, page length and default pitch, then each page line by line
// with every text at its absolute column in its font sets, a form feed
// after each page. Text in Windows-1252.

#include "platform/textprint/RDprint.h"

#include <QByteArray>

QByteArray RenderEscP(const TTrabalhoTexto& trabalho);
