#pragma once
// The code page of bank and print files. The five bytes the code page
// leaves undefined map to the control characters of the same number, so
// that every byte reads back as it was written.

#include <QByteArray>
#include <QString>

QString FromWindows1252(const QByteArray& bytes);
// A character the code page lacks is written as "?"; where, in the bytes,
// goes to `unmapped` when given.
QByteArray ToWindows1252(const QString& text, QList<qsizetype>* unmapped = nullptr);
