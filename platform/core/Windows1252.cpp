#include "platform/core/Windows1252.h"

#include "platform/core/PlainAscii.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character of that row, or none.
std::optional<char> HighByte(char16_t c) {
    const auto* at = std::find(std::begin(High), std::end(High), c);
    if (at == std::end(High)) return std::nullopt;
    return char(0x80 + (at - std::begin(High)));
}

}  // namespace

QString FromWindows1252(QByteArrayView bytes) {
    QString text;
    FromWindows1252(bytes, text);
    return text;
}

void FromWindows1252(QByteArrayView bytes, QString& text) {
    // Plain ASCII widened whole; with the narrowing below, saves 1,575 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (IsAscii(QLatin1StringView(bytes))) {
        text.resize(0);
        text.append(QLatin1StringView(bytes));
        return;
    }
    text.resize(bytes.size());
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
}

void AppendWindows1252(QStringView text, QByteArray& bytes, QList<qsizetype>* unmapped) {
    const qsizetype start = bytes.size();
    // Plain ASCII narrowed whole; with the widening above, saves 1,575 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (IsAscii(text)) {
        bytes.resize(start + text.size());
        std::transform(text.begin(), text.end(), bytes.data() + start, [](QChar c) { return char(c.unicode()); });
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Latin-1 but for 0x80 to 0x9F: the same byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += char(c);
            continue;
        }
        // A character beyond 16 bits takes two units and becomes one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        const std::optional<char> byte = HighByte(c);
        if (!byte && unmapped) unmapped->append(bytes.size() - start);
        bytes += byte.value_or('?');
    }
}

QByteArray ToWindows1252(const QString& text, QList<qsizetype>* unmapped) {
    QByteArray bytes;
    bytes.reserve(text.size());
    AppendWindows1252(text, bytes, unmapped);
    return bytes;
}
