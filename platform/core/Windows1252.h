#pragma once
// The code page of bank and print files. The five bytes the code page
// leaves undefined map to the control characters of the same number, so
// that every byte reads back as it was written.

#include <QByteArray>
#include <QString>

QString FromWindows1252(QByteArrayView bytes);
// The same into `text`, whose place a text of as many characters reuses.
void FromWindows1252(QByteArrayView bytes, QString& text);
// A character the code page lacks is written as "?"; where, in the bytes,
// goes to `unmapped` when given.
QByteArray ToWindows1252(const QString& text, QList<qsizetype>* unmapped = nullptr);
// The same after the bytes there are; `unmapped` counts from the first byte added.
void AppendWindows1252(QStringView text, QByteArray& bytes, QList<qsizetype>* unmapped = nullptr);
