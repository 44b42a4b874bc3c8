/*
 * Pins down the text routines for filtering digits, filling, aligning, trimming and removing
 * accents, along with month names and the splitting of a date and time. Most checks walk a table
 * of inputs and expected results and print the input when one fails. None of them needs a database
 * or a form.
 */
#include "frame/U_RotinasTexto.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, so an accented letter in the tables reaches the routines as one
// character, not as its separate bytes.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(RotinasTexto, DigitsAndZeroFilling) {
    EXPECT_EQ(SoNumeros("11.222.333/0001-81"), "11222333000181");
    // Zeros in front are digits like the others and are kept.
    EXPECT_EQ(SoNumeros("0a0b1"), "001");
    EXPECT_EQ(SoNumeros(""), "");

    const std::pair<const char*, const char*> zeros15[] = {
        {"11.222.333/0001-81", "011222333000181"},
        {"sem digitos", "000000000000000"},
        {"", "000000000000000"},
        {"000042", "000000000000042"},
        {"0011222333000181", "011222333000181"},  // read as a number: the zeros before it past 15 go
        {"12345678901234567", "12345678901234567"},  // longer than 15: never cut
    };
    // Punctuation goes first, then zeros are put in front: "11.222.333/0001-81" has 14 digits and
    // gains one. The 16-digit entry loses one leading zero to come down to 15, while the 17-digit
    // one has none to lose and stays whole.
    for (const auto& [in, out] : zeros15) EXPECT_EQ(CompletaZeros15(U(in)), U(out)) << in;

    const std::pair<const char*, const char*> zeros8[] = {
        {"01310-100", "01310100"},
        {"1", "00000001"},
        {"", "00000000"},
        {"123456789", "123456789"},
    };
    // "01310-100" already has eight digits once the hyphen is gone; nine digits stay nine.
    for (const auto& [in, out] : zeros8) EXPECT_EQ(CompletaZeros8(U(in)), U(out)) << in;
}

TEST(RotinasTexto, BlanksRepetitionAndAlignment) {
    const std::pair<int, const char*> brancos[] = {{3, "   "}, {1, " "}, {0, ""}, {-5, ""}};
    // A negative count gives empty text, just as zero does.
    for (const auto& [n, out] : brancos) EXPECT_EQ(Brancos(n), U(out)) << n;
    EXPECT_EQ(ReplicaCaractere(u'-', 4), "----");
    EXPECT_EQ(ReplicaCaractere(u'-', -1), "");

    const std::tuple<const char*, int, const char*> alinha[] = {
        {"12,50", 10, "     12,50"},
        {" 12,50", 10, "    12,50"},  // the blank counts, then is trimmed
        {"12,50", 5, "12,50"},
        {"1234567", 5, "1234567"},    // never cut
        {"12,50", 0, "12,50"},
        {"  ab  ", 6, "ab"},
    };
    // The padding is worked out from the untrimmed length. " 12,50" has 6 characters, so width 10
    // adds 4 blanks, and with the blank in front trimmed the result is 9 long, not 10.
    for (const auto& [in, width, out] : alinha) EXPECT_EQ(AlinhaDireita(U(in), width), U(out)) << in;

    EXPECT_EQ(TiraBrancos("   palavra  "), "palavra");
    EXPECT_EQ(TiraBrancos("    "), "");
    EXPECT_EQ(TiraBrancos("\tpalavra\t"), "\tpalavra\t");  // blanks only
    EXPECT_EQ(TiraBrancosEsquerda("  a b  "), "a b  ");
    EXPECT_EQ(TiraBrancosDireita("  a b  "), "  a b");
    EXPECT_EQ(TrocaCaractere("1.234.567,89", u'.', u','), "1,234,567,89");
    EXPECT_EQ(TrocaCaractere("abc", u'x', u'y'), "abc");
}

TEST(RotinasTexto, MonthsAndDateParts) {
    const char* meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                           "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // Months count from 1, the array from 0.
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(MesExtenso(std::uint8_t(m)), U(meses[m - 1]));

    const TDataHoraDecomposta d =
        DecompoeDataHora(ComposeDateTime(EncodeDate(2026, 12, 15), EncodeTime(14, 5, 9, 321)));
    // Comparing arrays checks the seven parts at once, down to the 321 milliseconds.
    EXPECT_EQ((std::array{d.Ano, d.Mes, d.Dia, d.Hora, d.Minuto, d.Segundo, d.Milissegundo}),
              (std::array<std::uint16_t, 7>{2026, 12, 15, 14, 5, 9, 321}));
}

TEST(RemoveAcentos, MapsEveryCharacterOfTheTable) {
    // each group of the table, in its order, and what it becomes
    const std::pair<const char*, const char*> grupos[] = {
        {"\"'£¤©¬±¶¼½¾¿Þ÷þ”†‡", "                  "},
        {"ÀÁÂÃÄÅÆ", "AAAAAAA"},
        {"¦ªàáâãäåæ", "aaaaaaaaa"},
        {"Ç", "C"},
        {"¢ç", "cc"},
        {"Ð", "D"},
        {"ÈÉÊË", "EEEE"},
        {"èéêë", "eeee"},
        {"¡ÌÍÎÏ", "IIIII"},
        {"ìíîï", "iiii"},
        {"Ñ", "N"},
        {"ñ", "n"},
        {"ÒÓÔÕÖØ", "OOOOOO"},
        {"§°ºòóôõöø", "ooooooooo"},
        {"ÙÚÛÜ", "UUUU"},
        {"µùúûü", "uuuuu"},
        {"ÝŸ", "YY"},
        {"¥ýÿ", "yyy"},
        {"ß", "b"},
        {"²³", "23"},
        {"Š", "S"},
        {"Žž", "Zz"},
        {"ƒ", "f"},
        {"Œœ", "RS"},
    };
    // The mapping is one character to one character, so both strings of a pair have the same
    // length. Ligatures too become a single letter: Æ gives A, Œ gives R and œ gives S.
    for (const auto& [in, out] : grupos) EXPECT_EQ(RemoveAcentos(U(in)), U(out)) << in;
}

TEST(RemoveAcentos, KeepsEverythingElseAndTheLength) {
    // Some neighbours of mapped characters pass unchanged: ð although Ð becomes D, and ¹ although
    // ² and ³ become digits.
    const QString passa = U("×ðš«»\u00AD®¯´·¸¹ ABCxyz0123-/.,;~€");
    EXPECT_EQ(RemoveAcentos(passa), passa);
    // The apostrophe turns into a blank and is not dropped, so the text keeps its length.
    EXPECT_EQ(RemoveAcentos(U("Ação São João d'Ávila")), U("Acao Sao Joao d Avila"));
    EXPECT_EQ(RemoveAcentos(U("ÜBER")), U("UBER"));
    EXPECT_EQ(RemoveAcentos(""), " ");
}

}  // namespace
