#include "identificacao_credito/CalculoBaixa.h"

#include "platform/core/NumberFormat.h"

#include <algorithm>
#include <cmath>

qint64 Centavos(double valor) { return std::llround(RoundTo(valor, 2) * 100); }

namespace {

double Reais(qint64 centavos) { return double(centavos) / 100; }

// The share of credit i (from 0) of n: the equal share, and one cent more
// for each of the first credits while the odd cents last (largest
// remainder), so no share is farther from the others than a cent.
qint64 Parte(qint64 total, size_t i, size_t n) {
    const qint64 cota = total / qint64(n), resto = total % qint64(n);
    return cota + (qint64(i) < std::abs(resto) ? (resto < 0 ? -1 : 1) : 0);
}

}  // namespace

// Every figure is taken to the cent first, so that a discount and the
// surcharge that cancels it are the same cents and the figures add up to
// the updated value exactly.
TFigurasBaixa FigurasDoTitulo(const TTituloEmAberto& t, const TParametrosBaixa& p) {
    const qint64 multa = Centavos(t.valor_multa), mora = Centavos(t.valor_mora);
    qint64 s1 = 0, s2 = 0, d1 = 0, d2 = 0;
    if (t.dias_atraso > 0) {
        s1 = (p.acrescimo1_multa ? multa : 0) + (p.acrescimo1_mora ? mora : 0);
        s2 = (p.acrescimo2_multa ? multa : 0) + (p.acrescimo2_mora ? mora : 0);
    }
    if (t.data_desconto != 0 && t.data_desconto >= t.data_base) {
        const qint64 desconto = Centavos(t.desconto / 100 * t.valor_aberto);
        if (p.desconto1_desconto_ate) d1 = desconto;
        if (p.desconto2_desconto_ate) d2 = desconto;
    }
    const qint64 abatimento = Centavos(t.abatimento);
    if (p.desconto1_abatimento) d1 += abatimento;
    if (p.desconto2_abatimento) d2 += abatimento;
    const qint64 bruto = Centavos(t.valor_aberto), atualizado = Centavos(t.valor_atualizado);
    const qint64 diferenca = atualizado - (bruto + s1 + s2 - d1 - d2);
    TFigurasBaixa f;
    f.valor_bruto = Reais(bruto);
    f.acrescimo1 = Reais(s1 + std::max(diferenca, qint64(0)));
    f.acrescimo2 = Reais(s2);
    f.desconto1 = Reais(d1 + std::max(-diferenca, qint64(0)));
    f.desconto2 = Reais(d2);
    f.valor_liquido = Reais(atualizado);
    return f;
}

TFigurasBaixa FigurasDoCheque(double ValorAberto, double ValorAtualizado, bool CalcularJuro, bool MoraNoAcrescimo1) {
    const qint64 aberto = Centavos(ValorAberto), atualizado = Centavos(ValorAtualizado);
    TFigurasBaixa f;
    f.valor_bruto = Reais(aberto);
    f.valor_liquido = Reais(CalcularJuro ? atualizado : aberto);
    if (atualizado > aberto && CalcularJuro) (MoraNoAcrescimo1 ? f.acrescimo1 : f.acrescimo2) = Reais(atualizado - aberto);
    return f;
}

// Each credit gets its share of every total. A credit too small for its
// surcharges (its gross amount would be below 0) takes its whole amount as surcharge, split in halves between the two
// when both are due (a half never above what is due of it), and its gross
// amount is then its discounts; what it could not take is carried to the
// next credit, on top of that credit's shares. A carry still left after
// the last credit goes back onto the earlier credits, latest first, as
// far as their gross amounts go. So every credit's receipt adds up to the
// amount taken from it, and the receipts carry exactly the totals.
std::vector<TParcelaCredito> RateiaPelosCreditos(const std::vector<qint64>& liquidos, qint64 acrescimo1, qint64 acrescimo2,
                                                 qint64 desconto1, qint64 desconto2) {
    const size_t n = liquidos.size();
    std::vector<TParcelaCredito> parcelas(n);
    qint64 sobra1 = 0, sobra2 = 0;
    for (size_t i = 0; i < n; ++i) {
        TParcelaCredito& p = parcelas[i];
        p.liquido = liquidos[i];
        p.acrescimo1 = Parte(acrescimo1, i, n) + sobra1;
        p.acrescimo2 = Parte(acrescimo2, i, n) + sobra2;
        p.desconto1 = Parte(desconto1, i, n);
        p.desconto2 = Parte(desconto2, i, n);
        p.bruto = p.liquido + p.desconto1 + p.desconto2 - p.acrescimo1 - p.acrescimo2;
        sobra1 = sobra2 = 0;
        if (p.bruto >= 0) continue;
        qint64 a1 = p.acrescimo2 == 0 ? p.liquido : std::min(p.acrescimo1, (p.liquido + 1) / 2);
        qint64 a2 = p.liquido - a1;
        if (a2 > p.acrescimo2) {
            a2 = p.acrescimo2;
            a1 = p.liquido - a2;
        }
        sobra1 = p.acrescimo1 - a1;
        sobra2 = p.acrescimo2 - a2;
        p.acrescimo1 = a1;
        p.acrescimo2 = a2;
        p.bruto = p.desconto1 + p.desconto2;
    }
    for (size_t i = n; i-- > 0 && (sobra1 || sobra2);) {
        TParcelaCredito& p = parcelas[i];
        // The first credit takes what is left in any case (a title whose gross is below 0).
        const qint64 cabe = i == 0 ? sobra1 + sobra2 : std::min(p.bruto, sobra1 + sobra2);
        const qint64 em1 = std::min(cabe, sobra1);
        p.acrescimo1 += em1;
        p.acrescimo2 += cabe - em1;
        p.bruto -= cabe;
        sobra1 -= em1;
        sobra2 -= cabe - em1;
    }
    return parcelas;
}
