#include "platform/core/PlainAscii.h"

#include <gtest/gtest.h>

namespace {

TEST(ToPlainAscii, EveryCharacterBecomesOnePrintableAsciiCharacter) {
    const struct {
        const char* texto;
        const char* ascii;
    } casos[] = {
        {"São Paulo, TRÊS, Março, APÓS", "Sao Paulo, TRES, Marco, APOS"},
        {"ÀÁÂÃÄÅ àáâãäå ÇçÑñ ÈÉÊË ìíîï ÒÓÔÕÖ ùúûü ÝýÿŸ ŠšŽž", "AAAAAA aaaaaa CcNn EEEE iiii OOOOO uuuu YyyY SsZz"},
        {"Nº 12, 1ª via, 25° C, 2³", "No 12, 1a via, 25o C, 23"},
        {"Æ ß Ø ø Œ œ Ł ł", "A s O o O o L l"},
        {"“Pague” – 10… ‘já’ • 5€ ½", "\"Pague\" - 10. 'ja' * 5E ?"},
        {"a\u00A0b\u00ADc", "a b-c"},  // no-break space, soft hyphen
        {"日本 😀!", "?? ?!"},         // one sign each, a pair of surrogates too
        {"\x1b@ \t\r\n~", "\x1b@ \t\r\n~"},  // ASCII stays, control characters too
    };
    for (const auto& c : casos) {
        const QString ascii = ToPlainAscii(QString::fromUtf8(c.texto));
        EXPECT_EQ(ascii, QString::fromLatin1(c.ascii)) << c.texto;
        for (const QChar ch : ascii) EXPECT_LT(ch.unicode(), 0x80) << c.texto;
    }
}

}  // namespace
