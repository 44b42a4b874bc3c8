#pragma once
// Reads what a dot-matrix printer is sent: the commands the layouts use
// taken out, what is left must be printable ASCII.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TLeituraEscP {
    QByteArray texto;      // the printable bytes, in order
    QStringList defeitos;  // each byte that is neither, with its offset
    // Where each job opens: its reset followed by the line spacing.
    QList<qsizetype> aberturas;
};

inline TLeituraEscP LeEscP(const QByteArray& bytes) {
    constexpr char ESC = 0x1B;
    TLeituraEscP r;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == ESC && i + 1 < bytes.size()) {
            const char c = bytes[i + 1];
            const qsizetype argumentos = c == '$' ? 2 : c == 'C' ? 1 : QByteArray("@02MPEF\x0f\x12").contains(c) ? 0 : -1;
            if (argumentos >= 0 && i + 1 + argumentos < bytes.size()) {
                if (c == '@' && i + 3 < bytes.size() && bytes[i + 2] == ESC && (bytes[i + 3] == '0' || bytes[i + 3] == '2'))
                    r.aberturas << i;
                i += 1 + argumentos;
                continue;
            }
        }
        if (QByteArray("\r\n\f\x0f\x12").contains(b)) continue;
        if (b >= ' ' && b <= '~') r.texto += b;
        else r.defeitos << QStringLiteral("byte %1 at %2").arg(quint8(b), 2, 16, QLatin1Char('0')).arg(i);
    }
    return r;
}
