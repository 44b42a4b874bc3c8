#include "platform/extenso/Extenso.h"

#include "platform/core/NumberFormat.h"

#include <QStringList>
#include <cmath>

namespace {

const char* const NomesCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos",
                                "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
const char* const DezADezenove[] = {"", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const NomesDezenas[] = {"", "dez", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const NomesUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};

// The words of a group of three digits, without its name.
QString Grupo(int v) {
    if (v == 0) return {};
    if (v == 100) return QStringLiteral("cem");
    const int d1 = v / 100, d2 = v / 10 % 10, d3 = v % 10;
    QStringList partes;
    if (d1) partes << QString::fromUtf8(NomesCentenas[d1]);
    if (d2 == 1 && d3 != 0) {
        partes << QString::fromUtf8(DezADezenove[d3]);
    } else {
        if (d2) partes << QString::fromUtf8(NomesDezenas[d2]);
        if (d3) partes << QString::fromUtf8(NomesUnidades[d3]);
    }
    return partes.join(QStringLiteral(" e "));
}

QString ComNome(int v, const QString& singular, const QString& plural) {
    if (v == 0) return {};
    return Grupo(v) + (v == 1 ? singular : plural);
}

// Between groups: ", " before a value of hundreds and more that is not a
// round hundred, " e " otherwise.
QString PelasCentenas(int v) { return v >= 100 && v % 100 != 0 ? QStringLiteral(", ") : QStringLiteral(" e "); }

}  // namespace

qint64 CentavosDe(double valor) { return std::llround(RoundTo(valor, 2) * 100); }

QString TExtenso::GetExtenso(qint64 centavos) const {
    if (centavos <= 0 || centavos >= 100'000'000'000'000LL) return {};
    const qint64 inteiro = centavos / 100;
    const int bilhoes = int(inteiro / 1'000'000'000), milhoes = int(inteiro / 1'000'000 % 1000),
              milhares = int(inteiro / 1000 % 1000), unidades = int(inteiro % 1000), cents = int(centavos % 100);

    QString texto = ComNome(bilhoes, QStringLiteral(" bilhão"), QStringLiteral(" bilhões"));
    if (bilhoes && milhoes) {
        if (milhoes >= 100 && milhoes % 100 != 0) texto += QStringLiteral(", ");
        else texto += milhares || unidades ? QStringLiteral(", ") : QStringLiteral(" e ");
    }
    texto += ComNome(milhoes, QStringLiteral(" milhão"), QStringLiteral(" milhões"));
    if (!texto.isEmpty()) {
        if (!milhares && !unidades) texto += QStringLiteral(" de");
        else if (milhares && unidades) texto += QStringLiteral(", ");
        else if (milhares) texto += PelasCentenas(milhares);
    }
    texto += ComNome(milhares, QStringLiteral(" mil"), QStringLiteral(" mil"));
    if (unidades && !texto.isEmpty()) texto += PelasCentenas(unidades);
    texto += Grupo(unidades);

    if (inteiro >= 2) texto += u' ' + Unidades;
    else if (inteiro == 1) texto += u' ' + Unidade;
    if (cents) {
        if (!texto.isEmpty()) texto += QStringLiteral(" e ");
        texto += ComNome(cents, u' ' + Centavo, u' ' + Centavos);
    }
    return texto;
}

void TExtenso::SetValue(double valor) {
    value_ = valor;
    text_ = GetExtenso(valor);
}
