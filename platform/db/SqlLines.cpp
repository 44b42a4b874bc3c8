#include "platform/db/SqlLines.h"

#include <array>
#include <cstring>

QString SharedLine(const char* utf8) {
    struct TLine {
        QByteArray bytes;
        QString text;
    };
    static std::array<TLine, 128> met;
    const QByteArrayView bytes(utf8);
    // A line is looked for in one place, chosen by its length and its last
    // eight bytes: cheaper than hashing it whole, and lines differ there.
    const size_t tailBytes = std::min<size_t>(size_t(bytes.size()), sizeof(quint64));
    quint64 tail = 0;
    std::memcpy(&tail, bytes.data() + bytes.size() - tailBytes, tailBytes);
    TLine& line = met[((tail ^ quint64(bytes.size())) * 0x9E3779B97F4A7C15ULL) >> 57];
    const bool known = !line.bytes.isNull() && line.bytes.size() == bytes.size() &&
                       std::memcmp(line.bytes.constData(), bytes.data(), size_t(bytes.size())) == 0;
    if (!known) line = {bytes.toByteArray(), QString::fromUtf8(bytes)};
    return line.text;
}
