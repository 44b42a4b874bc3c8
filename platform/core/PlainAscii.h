#pragma once
// Text for readers of plain ASCII only: the banks' files and a dot-matrix
// printer without a national character table. Each character becomes one:
// an accented letter or the cedilla its plain letter, the ordinal signs
// their letters ("Nº" reads "No"), other Latin and typographic signs the
// nearest ASCII sign, anything else "?". ASCII stays as it is, control
// characters too, so a text keeps its characters' count and a field its width.

#include <QString>

QString ToPlainAscii(QStringView text);

// Whether every character is below 0x80. Qt's own check, which it keeps in
// its private namespace: called here only, so that a Qt that moves it
// changes one line.
inline bool IsAscii(QStringView text) { return QtPrivate::isAscii(text); }
inline bool IsAscii(QLatin1StringView bytes) { return QtPrivate::isAscii(bytes); }
