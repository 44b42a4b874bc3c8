#include "frame/U_RotinasTexto.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace {

// Each replacement with the characters it stands for.
struct Substituicao {
    char16_t por;
    const char16_t* caracteres;
};

constexpr Substituicao TabelaAcentos[] = {
    {u' ', u"\"'\u00A3\u00A4\u00A9\u00AC\u00B1\u00B6\u00BC\u00BD\u00BE\u00BF\u00DE\u00F7\u00FE\u201D\u2020\u2021"},
    {u'A', u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6"},
    {u'a', u"\u00A6\u00AA\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6"},
    {u'C', u"\u00C7"},
    {u'c', u"\u00A2\u00E7"},
    {u'D', u"\u00D0"},
    {u'E', u"\u00C8\u00C9\u00CA\u00CB"},
    {u'e', u"\u00E8\u00E9\u00EA\u00EB"},
    {u'I', u"\u00A1\u00CC\u00CD\u00CE\u00CF"},
    {u'i', u"\u00EC\u00ED\u00EE\u00EF"},
    {u'N', u"\u00D1"},
    {u'n', u"\u00F1"},
    {u'O', u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8"},
    {u'o', u"\u00A7\u00B0\u00BA\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8"},
    {u'U', u"\u00D9\u00DA\u00DB\u00DC"},
    {u'u', u"\u00B5\u00F9\u00FA\u00FB\u00FC"},
    {u'Y', u"\u00DD\u0178"},
    {u'y', u"\u00A5\u00FD\u00FF"},
    {u'b', u"\u00DF"},
    {u'2', u"\u00B2"},
    {u'3', u"\u00B3"},
    {u'S', u"\u0160"},
    {u'Z', u"\u017D"},
    {u'z', u"\u017E"},
    {u'f', u"\u0192"},
    // The ligatures keep the letters the older layouts gave them.
    {u'R', u"\u0152"},
    {u'S', u"\u0153"},
};

const QHash<char16_t, char16_t>& MapaAcentos() {
    static const QHash<char16_t, char16_t> mapa = [] {
        QHash<char16_t, char16_t> m;
        for (const auto& s : TabelaAcentos)
            for (const char16_t* c = s.caracteres; *c; ++c) m.insert(*c, s.por);
        return m;
    }();
    return mapa;
}

const char* const Meses[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                               "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

// The digits of the text without leading zeros, left-filled to the width.
QString CompletaZeros(const QString& Texto, qsizetype Largura) {
    QString digitos = SoNumeros(Texto);
    qsizetype inicio = 0;
    while (inicio < digitos.size() && digitos[inicio] == u'0') ++inicio;
    digitos.remove(0, inicio);
    return digitos.rightJustified(Largura, u'0');
}

}  // namespace

QString SoNumeros(const QString& Texto) {
    QString r;
    for (const QChar c : Texto)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

QString AlinhaDireita(const QString& Texto, std::int32_t Largura) {
    return ReplicaCaractere(u' ', Largura - std::int32_t(Texto.size())) + TiraBrancos(Texto);
}

QString TiraBrancos(const QString& Texto) { return TiraBrancosEsquerda(TiraBrancosDireita(Texto)); }

QString TiraBrancosEsquerda(const QString& Texto) {
    qsizetype i = 0;
    while (i < Texto.size() && Texto[i] == u' ') ++i;
    return Texto.mid(i);
}

QString TiraBrancosDireita(const QString& Texto) {
    qsizetype n = Texto.size();
    while (n > 0 && Texto[n - 1] == u' ') --n;
    return Texto.left(n);
}

QString ReplicaCaractere(QChar Caractere, std::int32_t Quantidade) {
    return Quantidade > 0 ? QString(Quantidade, Caractere) : QString();
}

QString Brancos(std::int32_t Quantidade) { return ReplicaCaractere(u' ', Quantidade); }

QString MesExtenso(std::uint8_t Mes) { return Mes >= 1 && Mes <= 12 ? QString::fromUtf8(Meses[Mes - 1]) : QString(); }

TDataHoraDecomposta DecompoeDataHora(TDateTime DataHora) {
    const TDateParts d = DecodeDate(DataHora);
    const TTimeParts t = DecodeTime(DataHora);
    auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u16(d.year), u16(d.month), u16(d.day), u16(t.hour), u16(t.minute), u16(t.second), u16(t.millisecond)};
}

QString RemoveAcentos(const QString& Texto) {
    if (Texto.isEmpty()) return QStringLiteral(" ");
    const auto& mapa = MapaAcentos();
    // Most texts are plain ASCII, of which the table changes only the quotes, looked up apart from the map: saves 186 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    static const std::array<bool, 0x80> AsciiMuda = [] {
        std::array<bool, 0x80> muda{};
        for (const auto& s : TabelaAcentos)
            for (const char16_t* c = s.caracteres; *c; ++c)
                if (*c < 0x80) muda[*c] = true;
        return muda;
    }();
    const auto muda = [&](QChar c) { return c.unicode() < 0x80 ? AsciiMuda[c.unicode()] : mapa.contains(c.unicode()); };
    const auto primeiro = std::find_if(Texto.begin(), Texto.end(), muda);
    if (primeiro == Texto.end()) return Texto;
    QString r = Texto;
    QChar* const c = r.data();
    for (qsizetype i = primeiro - Texto.begin(); i < r.size(); ++i)
        if (muda(c[i])) c[i] = QChar(mapa.value(c[i].unicode()));
    return r;
}

QString CompletaZeros15(const QString& Texto) { return CompletaZeros(Texto, 15); }

QString CompletaZeros8(const QString& Texto) { return CompletaZeros(Texto, 8); }

QString TrocaCaractere(const QString& Texto, QChar De, QChar Para) {
    QString r = Texto;
    r.replace(De, Para);
    return r;
}

QString MaiusculasAscii(QString Texto) {
    for (QChar& c : Texto)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return Texto;
}
