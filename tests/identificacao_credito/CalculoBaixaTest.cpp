// The figures a title is settled with, and the spreading of surcharges
// and discounts over the credits that pay a title or cheque.

#include "identificacao_credito/CalculoBaixa.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

struct CasoFiguras {
    const char* nome;
    TTituloEmAberto titulo;
    TParametrosBaixa parametros;
    TFigurasBaixa esperado;
};

constexpr TDateTime Base = 46372;
const TParametrosBaixa MultaMora{true, false, false, true, true, true, false, false};  // the demo company's flags
const TParametrosBaixa SoMulta{true, false, false, false, false, false, false, false};
const TParametrosBaixa Abatimento2{false, false, false, false, false, false, false, true};

TEST(FigurasDoTitulo, SurchargesAndDiscountsFollowTheFlagsAndTheUpdatedValue) {
    const CasoFiguras casos[] = {
        {"in time", {1000, 1000, 0, 0, 0, 0, 0, 0, Base}, MultaMora, {1000, 1000, 0, 0, 0, 0}},
        {"overdue: penalty and interest", {1000, 1023.3, 20, 3.3, 0, 0, 2, 0, Base}, MultaMora, {1000, 1023.3, 20, 3.3, 0, 0}},
        {"overdue: the interest no flag takes goes to surcharge 1", {1000, 1023.3, 20, 3.3, 0, 0, 2, 0, Base}, SoMulta,
         {1000, 1023.3, 23.3, 0, 0, 0}},
        {"penalty amounts of a title not overdue are not taken", {1000, 1000, 20, 3.3, 0, 0, 0, 0, Base}, MultaMora,
         {1000, 1000, 0, 0, 0, 0}},
        {"discount until the base date", {1000, 950, 0, 0, 5, 0, 0, Base, Base}, MultaMora, {1000, 950, 0, 0, 50, 0}},
        {"discount date passed", {1000, 1000, 0, 0, 5, 0, 0, Base - 1, Base}, MultaMora, {1000, 1000, 0, 0, 0, 0}},
        {"no discount date", {1000, 1000, 0, 0, 5, 0, 0, 0, Base}, MultaMora, {1000, 1000, 0, 0, 0, 0}},
        {"abatement whatever the date", {1000, 970, 0, 0, 5, 30, 0, Base - 1, Base}, Abatimento2, {1000, 970, 0, 0, 0, 30}},
        {"updated value below the figures: discount 1 takes the rest", {1000, 1010, 20, 0, 0, 0, 2, 0, Base}, SoMulta,
         {1000, 1010, 20, 0, 10, 0}},
    };
    for (const CasoFiguras& c : casos) {
        const TFigurasBaixa f = FigurasDoTitulo(c.titulo, c.parametros);
        EXPECT_DOUBLE_EQ(f.valor_bruto, c.esperado.valor_bruto) << c.nome;
        EXPECT_NEAR(f.valor_liquido, c.esperado.valor_liquido, 1e-9) << c.nome;
        EXPECT_NEAR(f.acrescimo1, c.esperado.acrescimo1, 1e-9) << c.nome;
        EXPECT_NEAR(f.acrescimo2, c.esperado.acrescimo2, 1e-9) << c.nome;
        EXPECT_NEAR(f.desconto1, c.esperado.desconto1, 1e-9) << c.nome;
        EXPECT_NEAR(f.desconto2, c.esperado.desconto2, 1e-9) << c.nome;
        // The receipts clear the open value at the updated value.
        EXPECT_NEAR(f.valor_bruto + f.acrescimo1 + f.acrescimo2 - f.desconto1 - f.desconto2, c.titulo.valor_atualizado, 1e-9)
            << c.nome;
    }
}

using Parcela = std::array<qint64, 5>;  // bruto, acrescimo1, acrescimo2, desconto1, desconto2

struct CasoRateio {
    const char* nome;
    std::vector<qint64> liquidos;
    qint64 a1, a2, d1, d2;
    std::vector<Parcela> esperado;
};

// Every credit's receipt adds up to its amount; together they carry the totals.
void ConfereSomas(const CasoRateio& c, const std::vector<TParcelaCredito>& parcelas) {
    qint64 a1 = 0, a2 = 0, d1 = 0, d2 = 0;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const TParcelaCredito& p = parcelas[i];
        EXPECT_EQ(p.liquido, c.liquidos[i]) << c.nome << " credit " << i;
        EXPECT_EQ(p.bruto - p.desconto1 - p.desconto2 + p.acrescimo1 + p.acrescimo2, p.liquido) << c.nome << " credit " << i;
        a1 += p.acrescimo1;
        a2 += p.acrescimo2;
        d1 += p.desconto1;
        d2 += p.desconto2;
    }
    EXPECT_EQ((std::array{a1, a2, d1, d2}), (std::array{c.a1, c.a2, c.d1, c.d2})) << c.nome;
}

TEST(RateiaPelosCreditos, SharesTheRestAndTheCarryKeepEveryReceiptAndTheTotalsToTheCent) {
    const CasoRateio casos[] = {
        {"one credit takes it all", {100000}, 1234, 0, 500, 0, {{99266, 1234, 0, 500, 0}}},
        {"odd cents go one each to the first credits",
         {10000, 20000, 30000},
         100, 0, 200, 1,
         {{10034, 34, 0, 67, 1}, {20034, 33, 0, 67, 0}, {30033, 33, 0, 66, 0}}},
        {"a few cents over many credits: none below zero",
         {10000, 10000, 10000, 10000},
         2, 0, 0, 0,
         {{9999, 1, 0, 0, 0}, {9999, 1, 0, 0, 0}, {10000, 0, 0, 0, 0}, {10000, 0, 0, 0, 0}}},
        {"negative totals: the odd cents to the first credits too", {10000, 10000, 10000}, -100, 0, 0, 0,
         {{10034, -34, 0, 0, 0}, {10033, -33, 0, 0, 0}, {10033, -33, 0, 0, 0}}},
        {"a small credit takes its whole amount, the next one the carry",
         {500, 100000},
         2000, 0, 0, 0,
         {{0, 500, 0, 0, 0}, {98500, 1500, 0, 0, 0}}},
        {"both surcharges: halves, and the carry of each",
         {300, 50000},
         400, 600, 0, 0,
         {{0, 150, 150, 0, 0}, {49300, 250, 450, 0, 0}}},
        {"a saturated credit's odd cent goes to surcharge 1",
         {301, 50000},
         400, 600, 0, 0,
         {{0, 151, 150, 0, 0}, {49301, 249, 450, 0, 0}}},
        {"a half never above what is due of it",
         {300, 50000},
         100, 1000, 0, 0,
         {{0, 50, 250, 0, 0}, {49200, 50, 750, 0, 0}}},
        {"a saturated credit's gross is its discounts",
         {100, 50000},
         2000, 0, 100, 0,
         {{50, 100, 0, 50, 0}, {48150, 1900, 0, 50, 0}}},
        {"a credit whose shares leave its gross at exactly 0 keeps them",
         {200, 10000},
         400, 200, 200, 0,
         {{0, 200, 100, 100, 0}, {9800, 200, 100, 100, 0}}},
        {"a title whose gross is below 0: the first credit takes the carry", {100}, 300, 0, 0, 0, {{-200, 300, 0, 0, 0}}},
        {"a credit of nothing carries all its shares", {0, 10000}, 200, 0, 0, 0, {{0, 0, 0, 0, 0}, {9800, 200, 0, 0, 0}}},
        {"the last credit too small: its carry goes back to the earlier ones",
         {50000, 800, 100},
         3000, 0, 0, 0,
         {{47900, 2100, 0, 0, 0}, {0, 800, 0, 0, 0}, {0, 100, 0, 0, 0}}},
        {"a carry through several small credits",
         {100, 100, 100, 100000},
         1000, 200, 0, 0,
         {{0, 50, 50, 0, 0}, {0, 50, 50, 0, 0}, {0, 50, 50, 0, 0}, {99100, 850, 50, 0, 0}}},
    };
    for (const CasoRateio& c : casos) {
        const std::vector<TParcelaCredito> parcelas = RateiaPelosCreditos(c.liquidos, c.a1, c.a2, c.d1, c.d2);
        ASSERT_EQ(parcelas.size(), c.esperado.size()) << c.nome;
        for (size_t i = 0; i < parcelas.size(); ++i) {
            const TParcelaCredito& p = parcelas[i];
            EXPECT_EQ((Parcela{p.bruto, p.acrescimo1, p.acrescimo2, p.desconto1, p.desconto2}), c.esperado[i])
                << c.nome << " credit " << i;
        }
        ConfereSomas(c, parcelas);
    }
}

// Many shapes of credits and totals, every one keeping the sums.
TEST(RateiaPelosCreditos, AnyCreditsAndTotalsKeepTheSums) {
    const std::vector<std::vector<qint64>> creditos = {{1}, {1, 1, 1}, {7, 0, 12345, 3}, {99999, 1, 2, 50}, {333, 333, 334}};
    const qint64 totais[] = {0, 1, 2, 7, 100, 1001, 50000};
    for (const auto& liquidos : creditos)
        for (qint64 a1 : totais)
            for (qint64 a2 : totais)
                for (qint64 d : {qint64(0), qint64(3), qint64(101)}) {
                    const qint64 soma = std::accumulate(liquidos.begin(), liquidos.end(), qint64(0));
                    if (a1 + a2 > soma + 2 * d) continue;  // a title whose gross would be below 0
                    const CasoRateio c{"sweep", liquidos, a1, a2, d, d, {}};
                    const auto parcelas = RateiaPelosCreditos(liquidos, a1, a2, d, d);
                    ConfereSomas(c, parcelas);
                    for (const TParcelaCredito& p : parcelas) ASSERT_GE(p.bruto, 0) << liquidos.size() << ' ' << a1 << ' ' << a2 << ' ' << d;
                }
}

// A title in time with a discount, settled by title against its credits
// at the updated value (its open value): the discount and the surcharge
// that cancels it are the same cents, and the receipts clear the title.
struct Liquidacao {
    std::vector<TParcelaCredito> parcelas;
    qint64 desconto = 0, acrescimo = 0;
};

Liquidacao LiquidaComDesconto(qint64 valor, double percentual, const std::vector<qint64>& creditos) {
    const TTituloEmAberto t{valor / 100.0, valor / 100.0, 0, 0, percentual, 0, 0, Base, Base};
    const TFigurasBaixa f = FigurasDoTitulo(t, MultaMora);
    return {RateiaPelosCreditos(creditos, Centavos(f.acrescimo1), Centavos(f.acrescimo2), Centavos(f.desconto1),
                                Centavos(f.desconto2)),
            Centavos(f.desconto1), Centavos(f.acrescimo1)};
}

// Every receipt balances, none has a share below zero, and their gross
// amounts clear the open value to 0,00.
void ConfereLiquidacao(qint64 valor, double percentual, const std::vector<TParcelaCredito>& parcelas) {
    qint64 bruto = 0;
    for (const TParcelaCredito& p : parcelas) {
        ASSERT_EQ(p.bruto - p.desconto1 - p.desconto2 + p.acrescimo1 + p.acrescimo2, p.liquido) << valor << " at " << percentual;
        ASSERT_TRUE(p.bruto >= 0 && p.acrescimo1 >= 0 && p.acrescimo2 >= 0 && p.desconto1 >= 0 && p.desconto2 >= 0)
            << valor << " at " << percentual;
        bruto += p.bruto;
    }
    ASSERT_EQ(bruto, valor) << valor << " at " << percentual;
}

TEST(FigurasDoTitulo, AHalfCentDiscountAndItsSurchargeAreTheSameCentsAndTheReceiptsClearTheTitle) {
    struct Caso {
        qint64 valor;
        double percentual;
        std::vector<qint64> creditos;
        qint64 desconto;
        std::vector<qint64> brutos;
    };
    const Caso casos[] = {
        {80150, 1, {15000, 65150}, 802, {15000, 65150}},
        {250, 1, {100, 150}, 3, {100, 150}},
        {125, 2, {25, 25, 25, 25, 25}, 3, {25, 25, 25, 25, 25}},
        {995, 10, {995}, 100, {995}},
    };
    for (const Caso& c : casos) {
        const Liquidacao l = LiquidaComDesconto(c.valor, c.percentual, c.creditos);
        EXPECT_EQ(l.desconto, c.desconto) << c.valor;
        EXPECT_EQ(l.acrescimo, c.desconto) << c.valor;
        std::vector<qint64> brutos;
        for (const TParcelaCredito& p : l.parcelas) brutos.push_back(p.bruto);
        EXPECT_EQ(brutos, c.brutos) << c.valor;
        ConfereLiquidacao(c.valor, c.percentual, l.parcelas);
    }
}

// Every value up to 100.000,00 whose 1 % is a half cent, and every cent
// up to 200,00 at 1, 2 and 10 %, over one to four credits: the discount is
// the exact percentage rounded half up, and every title clears.
TEST(FigurasDoTitulo, ManyValuesClearToTheCentWithNoShareBelowZero) {
    std::vector<std::pair<qint64, int>> casos;
    for (qint64 v = 50; v <= 10000000; v += 100) casos.emplace_back(v, 1);
    for (qint64 v = 1; v <= 20000; ++v)
        for (const int percentual : {1, 2, 10}) casos.emplace_back(v, percentual);
    for (const auto& [valor, percentual] : casos) {
        const size_t n = size_t(1 + valor % 4);
        std::vector<qint64> creditos(n, valor / qint64(n));
        creditos.back() += valor % qint64(n);
        const Liquidacao l = LiquidaComDesconto(valor, percentual, creditos);
        ASSERT_EQ(l.desconto, (valor * percentual + 50) / 100) << valor << " at " << percentual;
        ASSERT_EQ(l.acrescimo, l.desconto) << valor << " at " << percentual;
        ConfereLiquidacao(valor, percentual, l.parcelas);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
