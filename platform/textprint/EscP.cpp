#include "platform/textprint/EscP.h"

#include "platform/core/PlainAscii.h"
#include "platform/core/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr char ESC = 0x1B, SI = 0x0F, DC2 = 0x12, FF = 0x0C;

QByteArray Bytes(std::initializer_list<char> bytes) { return QByteArray(bytes.begin(), qsizetype(bytes.size())); }

// Whatever follows starts from the printer's defaults.
QByteArray Reinicia() { return Bytes({ESC, '@'}); }

// A text as the printer prints it, letters only: a control character in
// the data would be taken for a command.
QByteArray Imprimivel(const QString& texto) {
    QByteArray out = ToPlainAscii(texto).toLatin1();
    for (char& c : out)
        if (c < ' ' || c == 0x7F) c = ' ';
    return out;
}

// Pitch in characters per inch of a font set on the default font.
double Passo(TTamanhoFonte f) {
    switch (f) {
    case TTamanhoFonte::S12cpp: return 12;
    case TTamanhoFonte::S17cpp: return 17.14;
    case TTamanhoFonte::S20cpp: return 20;
    default: return 10;
    }
}

// Pica or elite, and condensed on top of it for 17 and 20 cpi.
QByteArray PassoCodigos(TTamanhoFonte f) {
    switch (f) {
    case TTamanhoFonte::S12cpp: return Bytes({ESC, 'M', DC2});
    case TTamanhoFonte::S17cpp: return Bytes({ESC, 'P', SI});
    case TTamanhoFonte::S20cpp: return Bytes({ESC, 'M', SI});
    default: return Bytes({ESC, 'P', DC2});
    }
}

TTamanhoFonte PassoDoTexto(TFontes fontes, TTamanhoFonte padrao) {
    if (fontes & Comp20) return TTamanhoFonte::S20cpp;
    if (fontes & Comp17) return TTamanhoFonte::S17cpp;
    if (fontes & Comp12) return TTamanhoFonte::S12cpp;
    return padrao;
}

// Absolute horizontal position, in 1/60 inch, of a column of the default font.
QByteArray Posicao(int coluna, TTamanhoFonte padrao) {
    const int unidades = int(std::lround((coluna - 1) * 60 / Passo(padrao)));
    return Bytes({ESC, '$', char(unidades % 256), char(unidades / 256)});
}

QByteArray Texto(const TTextoImpresso& t, TTamanhoFonte padrao) {
    QByteArray out = Posicao(t.coluna, padrao);
    const TTamanhoFonte passo = PassoDoTexto(t.fontes, padrao);
    if (passo != padrao) out += PassoCodigos(passo);
    if (t.fontes & Negrito) out += Bytes({ESC, 'E'});
    out += Imprimivel(t.texto);
    if (t.fontes & Negrito) out += Bytes({ESC, 'F'});
    if (passo != padrao) out += PassoCodigos(padrao);
    return out;
}

QByteArray Pagina(const TPaginaTexto& pagina, TTamanhoFonte padrao) {
    int ultima = 0;
    for (const TTextoImpresso& t : pagina.textos) ultima = std::max(ultima, t.linha);
    QByteArray out;
    for (int linha = 1; linha <= ultima; ++linha) {
        std::vector<const TTextoImpresso*> daLinha;
        for (const TTextoImpresso& t : pagina.textos)
            if (t.linha == linha) daLinha.push_back(&t);
        std::stable_sort(daLinha.begin(), daLinha.end(),
                         [](const TTextoImpresso* a, const TTextoImpresso* b) { return a->coluna < b->coluna; });
        for (const TTextoImpresso* t : daLinha) out += Texto(*t, padrao);
        out += "\r\n";
    }
    return out + FF;
}

}  // namespace

QByteArray RenderEscP(const TTrabalhoTexto& trabalho) {
    QByteArray out = Reinicia();
    out += trabalho.lpp == TLinhasPorPolegada::Oito ? Bytes({ESC, '0'}) : Bytes({ESC, '2'});
    if (trabalho.linhas >= 1 && trabalho.linhas <= 127) out += Bytes({ESC, 'C', char(trabalho.linhas)});
    out += PassoCodigos(trabalho.fontePadrao);
    for (const TPaginaTexto& p : trabalho.paginas) out += Pagina(p, trabalho.fontePadrao);
    return out + Reinicia();
}

QByteArray EscPDoArquivo(QByteArrayView arquivo) {
    return ToPlainAscii(FromWindows1252(arquivo)).toLatin1() + Reinicia();
}
