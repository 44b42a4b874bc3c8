#pragma once
// Bank files as lines: read and written through the library's text file,
// so a test edits them as the bank or the company would.

#include "platform/core/TextFile.h"

#include <QStringList>

inline QStringList ReadLines(const QString& path) {
    TTextFile file;
    file.Reset(path);
    QStringList lines;
    while (!file.Eof()) lines << file.ReadLn();
    return lines;
}

inline void WriteLines(const QString& path, const QStringList& lines) {
    TTextFile file;
    file.Rewrite(path);
    for (const QString& line : lines) file.WriteLn(line);
    file.Close();
}
