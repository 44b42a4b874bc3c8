#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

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
    };
    const TCheckCGC check;
    for (const auto& c : casos) EXPECT_EQ(check.ValidaNumero(QString::fromUtf8(c.numero)), c.valido) << c.numero;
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
