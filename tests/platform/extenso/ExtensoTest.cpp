#include "platform/extenso/Extenso.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    qint64 centavos;
    const char* palavras;
};

const Caso Casos[] = {
    {0, ""},
    {50, "cinquenta centavos"},
    {1, "um centavo"},
    {101, "um real e um centavo"},
    {100, "um real"},
    {199, "um real e noventa e nove centavos"},
    {200, "dois reais"},
    {10000, "cem reais"},
    {10100, "cento e um reais"},
    {1100, "onze reais"},
    {1000, "dez reais"},
    {2000, "vinte reais"},
    {1900, "dezenove reais"},
    {100000, "um mil reais"},
    {150000, "um mil e quinhentos reais"},
    {123456, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
    {100100, "um mil e um reais"},
    {110000, "um mil e cem reais"},
    {100000000, "um milhão de reais"},
    {200000000, "dois milhões de reais"},
    {100000100, "um milhão e um reais"},
    {100100000, "um milhão e um mil reais"},
    {150000000, "um milhão e quinhentos mil reais"},
    {112300000, "um milhão, cento e vinte e três mil reais"},
    {100100100, "um milhão, um mil e um reais"},
    {100012345, "um milhão, cento e vinte e três reais e quarenta e cinco centavos"},
    {100000000000, "um bilhão de reais"},
    {100100000000, "um bilhão e um milhão de reais"},
    {100100000100, "um bilhão, um milhão e um reais"},
    {112300000000, "um bilhão, cento e vinte e três milhões de reais"},
    {100000000100, "um bilhão e um reais"},
    {100000100000, "um bilhão e um mil reais"},
    {99999999999999,
     "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e nove mil, "
     "novecentos e noventa e nove reais e noventa e nove centavos"},
    {100000000000000, ""},
    {-100, ""},
};

TEST(Extenso, WordsOfEveryRule) {
    const TExtenso extenso;
    for (const Caso& c : Casos) EXPECT_EQ(extenso.GetExtenso(c.centavos), QString::fromUtf8(c.palavras)) << c.centavos;
}

TEST(Extenso, WorkedExampleHas68Characters) {
    EXPECT_EQ(TExtenso().GetExtenso(qint64(123456)).size(), 68);
}

TEST(Extenso, ValueRoundsToTheCentAndSetsText) {
    TExtenso extenso;
    extenso.SetValue(1.005);  // to the nearest cent, half away from zero
    EXPECT_EQ(extenso.Text(), QStringLiteral("um real e um centavo"));
    extenso.SetValue(0.0);
    EXPECT_EQ(extenso.Text(), QString());
}

TEST(Extenso, CurrencyWordsAreProperties) {
    TExtenso extenso;
    extenso.Unidade = QStringLiteral("dólar");
    extenso.Unidades = QStringLiteral("dólares");
    extenso.Centavo = QStringLiteral("cent");
    extenso.Centavos = QStringLiteral("cents");
    EXPECT_EQ(extenso.GetExtenso(qint64(102)), QStringLiteral("um dólar e dois cents"));
    EXPECT_EQ(extenso.GetExtenso(qint64(301)), QStringLiteral("três dólares e um cent"));
}

}  // namespace
