#pragma once
// The faces the library prints with, carried in it, so that a report or a
// print preview is laid out alike on every machine, whatever fonts it has.

#include <QFont>

// The font with the family the layouts name answered by the library's own
// face: Arial by Liberation Sans, Courier New by Liberation Mono and Times
// New Roman by Liberation Serif, each drawn to the widths of the one it
// stands for; Tahoma by DejaVu Sans. Another family is kept as it is.
QFont LibraryFont(QFont font);
