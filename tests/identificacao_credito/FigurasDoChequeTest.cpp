// The amounts a cheque settlement starts with.

#include "identificacao_credito/CalculoBaixa.h"

#include <gtest/gtest.h>

namespace {

// Open 200,00, updated 212,50: the interest only when the kind calculates it.
TEST(FigurasDoCheque, TheInterestGoesByTheSettlementKindAndTheParameter) {
    const std::tuple<const char*, double, bool, bool, TFigurasBaixa> casos[] = {
        {"first surcharge", 212.5, true, true, {200, 212.5, 12.5, 0, 0, 0}},
        {"second surcharge", 212.5, true, false, {200, 212.5, 0, 12.5, 0, 0}},
        {"kind without interest", 212.5, false, true, {200, 200, 0, 0, 0, 0}},
        {"no interest", 200, true, true, {200, 200, 0, 0, 0, 0}},
    };
    for (const auto& [caso, atualizado, juro, noPrimeiro, e] : casos) {
        const TFigurasBaixa f = FigurasDoCheque(200, atualizado, juro, noPrimeiro);
        EXPECT_EQ(std::tie(f.valor_bruto, f.valor_liquido, f.acrescimo1, f.acrescimo2, f.desconto1, f.desconto2),
                  std::tie(e.valor_bruto, e.valor_liquido, e.acrescimo1, e.acrescimo2, e.desconto1, e.desconto2))
            << caso;
    }
}

}  // namespace
