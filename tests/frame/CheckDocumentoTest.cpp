#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Caso {
    const char* numero;
    bool valido;
};

TEST(CheckCPF, ChecksCharactersLengthAndCheckDigits) {
    const Caso casos[] = {
        {"123.456.789-09", true},
        {"12345678909", true},
        {" 529.982.247-25 ", true},
        {"111.111.111-11", true},  // repeated digits are not refused
        {"00000000000", true},
        {"", true},
        {" .-. ", true},  // no digit at all
        {"123.456.789-08", false},
        {"123.456.789-19", false},
        {"1234567890", false},
        {"123456789091", false},
        {"123.456.789/09", false},  // the slash belongs to the CNPJ
        {"123.456.789-0a", false},
        {"a12345678909", false},
        {"A.BCD.EFG.HIJ-00", false},  // a CPF has no letter
        {"abc", false},
    };
    const TCheckCPF check;
    for (const auto& c : casos) EXPECT_EQ(check.ValidaNumero(QString::fromUtf8(c.numero)), c.valido) << c.numero;
}

TEST(CheckCGC, ChecksCharactersLengthAndCheckDigits) {
    const Caso casos[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"45.997.418/0001-53", true},
        {"00000000000000", true},
        {"", true},
        {"./-", true},
        {"11.222.333/0001-82", false},
        {"11.222.333/0001-91", false},
        {"1122233300018", false},
        {"112223330001811", false},
        {"123.456.789-09", false},  // a CPF has too few digits
        {"11.222.333/0001-8a", false},
        {"11,222,333/0001-81", false},
        {"11:222:333/0001-81", false},
        // Since July 2026 the root and the order may hold capital letters, each valued as its code minus 48.
        {"12.ABC.345/01DE-35", true},
        {"12ABC34501DE35", true},
        {"12.abc.345/01de-35", true},  // the same document typed in lower case
        {" 66.473.702/0F01-09 ", true},
        {"12.ABC.345/01DE-36", false},
        {"12.ABC.345/01DF-35", false},
        {"12ABC34501DE3A", false},  // the check digits are digits only
        {"12ABC34501D35", false},
        {"12ABC34501DE355", false},
        {"12,ABC,345/01DE-35", false},
        {"12.ÁBC.345/01DE-35", false},
    };
    const TCheckCGC check;
    for (const auto& c : casos) EXPECT_EQ(check.ValidaNumero(QString::fromUtf8(c.numero)), c.valido) << c.numero;
}

// The federal rule as it is published: each character valued at its ASCII
// code minus 48, weights 2 to 9 from the right, a remainder below 2 giving 0.
QString ComDigitosFederais(QString base) {
    for (int digitos = 0; digitos < 2; ++digitos) {
        int soma = 0, peso = 2;
        for (qsizetype i = base.size() - 1; i >= 0; --i) {
            soma += (base[i].unicode() - 48) * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        base += QChar(u'0' + (resto < 2 ? 0 : 11 - resto));
    }
    return base;
}

TEST(CheckCGC, AgreesWithTheFederalRuleOnRandomAlphanumericNumbers) {
    const QString caracteres = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::mt19937 sorteio(20260701);
    std::uniform_int_distribution<int> qual(0, int(caracteres.size()) - 1), digito(0, 9);
    const TCheckCGC check;
    for (int n = 0; n < 5000; ++n) {
        QString base;
        for (int i = 0; i < 12; ++i) base += caracteres[qual(sorteio)];
        const QString valido = ComDigitosFederais(base);
        ASSERT_TRUE(check.ValidaNumero(valido)) << valido.toStdString();
        ASSERT_TRUE(check.ValidaNumero(valido.toLower())) << valido.toStdString();
        const QString pontuado = valido.left(2) + u'.' + valido.mid(2, 3) + u'.' + valido.mid(5, 3) + u'/' +
                                 valido.mid(8, 4) + u'-' + valido.right(2);
        ASSERT_TRUE(check.ValidaNumero(pontuado)) << pontuado.toStdString();
        QString errado = valido;
        const qsizetype onde = 12 + n % 2;
        errado[onde] = QChar(u'0' + (errado[onde].unicode() - u'0' + 1 + digito(sorteio) % 9) % 10);
        ASSERT_FALSE(check.ValidaNumero(errado)) << errado.toStdString();
    }
}

TEST(CheckDocumento, ChecksOnlyANumberThatChanged) {
    TCheckCPF cpf;
    EXPECT_TRUE(cpf.Valid);  // as a new form holds it, matching the empty number
    cpf.SetNumero("123.456.789-08");
    EXPECT_FALSE(cpf.Valid);
    cpf.SetNumero("123.456.789-09");
    EXPECT_TRUE(cpf.Valid);
    EXPECT_EQ(cpf.Numero(), "123.456.789-09");

    cpf.Valid = false;
    cpf.SetNumero("123.456.789-09");
    EXPECT_FALSE(cpf.Valid);  // the same text again: not checked again

    TCheckCGC cnpj;
    cnpj.SetNumero("11.222.333/0001-82");
    EXPECT_FALSE(cnpj.Valid);
    cnpj.SetNumero("");
    EXPECT_TRUE(cnpj.Valid);
}

}  // namespace
