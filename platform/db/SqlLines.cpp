#include "platform/db/SqlLines.h"

#include <array>
#include <cstring>

const QString& SharedLine(const char* utf8) {
    struct TLine {
        const char* at = nullptr;
        QByteArray bytes;
        QString text;
    };
    static std::array<TLine, 128> met;
    // A line is looked for in one place, chosen by where it is: a literal
    // is met again where it was, and its bytes tell whether it changed.
    TLine& line = met[(quint64(quintptr(utf8)) * 0x9E3779B97F4A7C15ULL) >> 57];
    if (line.at != utf8 || std::strcmp(line.bytes.constData(), utf8) != 0) line = {utf8, QByteArray(utf8), QString::fromUtf8(utf8)};
    return line.text;
}
