#include "platform/core/PlainAscii.h"

#include <utility>

namespace {

// Signs that do not decompose to one ASCII character, or decompose to a
// farther one than these.
constexpr std::pair<char16_t, char> Sinais[] = {
    {u'\u00A1', '!'},  {u'\u00A2', 'c'},  {u'\u00A3', 'L'},  {u'\u00A5', 'Y'},  {u'\u00A6', '|'},  {u'\u00A7', 'S'},
    {u'\u00A8', '"'},  {u'\u00A9', 'C'},  {u'\u00AB', '"'},  {u'\u00AC', '-'},  {u'\u00AD', '-'},  {u'\u00AE', 'R'},
    {u'\u00AF', '-'},  {u'\u00B0', 'o'},  {u'\u00B1', '+'},  {u'\u00B4', '\''}, {u'\u00B5', 'u'},  {u'\u00B6', 'P'},
    {u'\u00B7', '.'},  {u'\u00B8', ','},  {u'\u00BB', '"'},  {u'\u00C6', 'A'},  {u'\u00D0', 'D'},  {u'\u00D7', 'x'},
    {u'\u00D8', 'O'},  {u'\u00DE', 'T'},  {u'\u00DF', 's'},  {u'\u00E6', 'a'},  {u'\u00F0', 'd'},  {u'\u00F7', '/'},
    {u'\u00F8', 'o'},  {u'\u00FE', 't'},  {u'\u0110', 'D'},  {u'\u0111', 'd'},  {u'\u0131', 'i'},  {u'\u0141', 'L'},
    {u'\u0142', 'l'},  {u'\u0152', 'O'},  {u'\u0153', 'o'},  {u'\u0192', 'f'},  {u'\u02C6', '^'},  {u'\u02DC', '~'},
    {u'\u2010', '-'},  {u'\u2011', '-'},  {u'\u2012', '-'},  {u'\u2013', '-'},  {u'\u2014', '-'},  {u'\u2015', '-'},
    {u'\u2018', '\''}, {u'\u2019', '\''}, {u'\u201A', '\''}, {u'\u201B', '\''}, {u'\u201C', '"'},  {u'\u201D', '"'},
    {u'\u201E', '"'},  {u'\u201F', '"'},  {u'\u2020', '+'},  {u'\u2021', '+'},  {u'\u2022', '*'},  {u'\u2026', '.'},
    {u'\u2030', '%'},  {u'\u2032', '\''}, {u'\u2033', '"'},  {u'\u2039', '<'},  {u'\u203A', '>'},  {u'\u20AC', 'E'},
    {u'\u2122', 'T'},
};

char Sinal(char32_t c) {
    for (const auto& [sinal, ascii] : Sinais)
        if (sinal == c) return ascii;
    return 0;
}

// The one ASCII character under the character's accents, or under its
// compatibility form (ª, º, ¹, a no-break space); 0 when there is none.
char Decomposto(char32_t c) {
    const QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    if (d.isEmpty() || d[0].unicode() >= 0x80) return 0;
    for (qsizetype i = 1; i < d.size(); ++i)
        if (!d[i].isMark()) return 0;
    return char(d[0].unicode());
}

QChar Simples(char32_t c) {
    if (c < 0x80) return QChar(c);
    if (const char s = Sinal(c)) return QLatin1Char(s);
    if (const char d = Decomposto(c)) return QLatin1Char(d);
    return u'?';
}

}  // namespace

QString ToPlainAscii(QStringView text) {
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.unicode() < 0x80) {
            r += ch;
            continue;
        }
        char32_t c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(ch, text[++i]);
        r += Simples(c);
    }
    return r;
}
