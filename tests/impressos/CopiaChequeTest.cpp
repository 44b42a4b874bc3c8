#include "impressos/U_Copia_Cheque.h"

#include "platform/core/TextFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TCopiaCheque Cheque(int titulos) {
    TCopiaCheque c{100, QStringLiteral("BRADESCO"), QStringLiteral("3456"), EncodeDate(2026, 12, 16), QStringLiteral("1001"),
                   1234.56, QStringLiteral("um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"),
                   QStringLiteral("Aço Forte Distribuidora Ltda"), {}};
    for (int i = 1; i <= titulos; ++i)
        c.titulos << TTituloCopia{i % 2 ? QStringLiteral("DP") : QStringLiteral("NF"),
                                  QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')).leftJustified(10),
                                  QStringLiteral("Fornecedor %1").arg(i, 2, 10, QChar(u'0')).leftJustified(40), 10.0 * i + 0.5};
    return c;
}

QStringList Fixture(const char* nome) {
    TTextFile f;
    f.Reset(QStringLiteral(TARVELO_FIXTURES "/impressos/") + QLatin1String(nome));
    QStringList linhas;
    while (!f.Eof()) linhas << f.ReadLn();
    return linhas;
}

// 30 titles: a first page of 14, a middle page of 14 that carries 35 lines,
// and a last page of 2 filled to 34.
TEST(CopiaCheque, ALongListGoesOnOverContinuationPagesAsTheFixture) {
    const QStringList linhas = LinhasCopiaCheque(Cheque(30));
    EXPECT_EQ(linhas, Fixture("copia_cheque_30_titulos.txt"));
    ASSERT_EQ(linhas.size(), 34 + 35 + 34);
    EXPECT_EQ(linhas[34], QStringLiteral("       CONTINUACAO DA COPIA ANTERIOR         Copia: 100/2"));
    EXPECT_TRUE(linhas[69].endsWith(QStringLiteral("Copia: 100/3")));
}

TEST(CopiaCheque, FourteenTitlesFitOnePageAndTheFifteenthStartsAPageOfItsOwn) {
    const QStringList quatorze = LinhasCopiaCheque(Cheque(14));
    EXPECT_EQ(quatorze.size(), 34);
    EXPECT_EQ(quatorze[25].left(14), QStringLiteral("      NF T0014"));
    EXPECT_TRUE(quatorze[33].isEmpty());

    const QStringList quinze = LinhasCopiaCheque(Cheque(15));
    ASSERT_EQ(quinze.size(), 68);
    EXPECT_EQ(quinze[30], QStringLiteral("       CONTINUA NA PROXIMA COPIA"));
    EXPECT_EQ(quinze[34].right(5), QStringLiteral("100/2"));
    EXPECT_EQ(quinze[47].left(14), QStringLiteral("      DP T0015"));
    for (int i = 48; i < 68; ++i) EXPECT_TRUE(quinze[i].isEmpty()) << i;  // 20 empty lines
}

TEST(CopiaCheque, TheWordsAreUpperCasedAndCutAt65And165WithoutFill) {
    TCopiaCheque c = Cheque(1);
    c.extenso = QString(70, u'a') + QString(100, u'é') + QStringLiteral("xyz");
    const QStringList linhas = LinhasCopiaCheque(c);
    EXPECT_EQ(linhas[7], QString(7, u' ') + QString(65, u'A'));
    EXPECT_EQ(linhas[8], QString(7, u' ') + QString(5, u'A') + QString(95, u'É'));
    c.extenso = QStringLiteral("cinquenta centavos");
    EXPECT_EQ(LinhasCopiaCheque(c)[7], QStringLiteral("       CINQUENTA CENTAVOS"));
    EXPECT_EQ(LinhasCopiaCheque(c)[8], QStringLiteral("       "));
}

// A commitment's line: the species "-" and the number's placeholder; a long
// title number is not cut.
TEST(CopiaCheque, TitleLinesAlignSpeciesNumberNameAndAmount) {
    TCopiaCheque c = Cheque(0);
    c.titulos = {{QStringLiteral("-"), QStringLiteral(" -        "), QStringLiteral("ADMINISTRATIVO").leftJustified(38), 1234567.8},
                 {QStringLiteral("DUP"), QStringLiteral("1234567890123"), QStringLiteral("X"), 5}};
    const QStringList linhas = LinhasCopiaCheque(c);
    EXPECT_EQ(linhas[12], QStringLiteral("       -  -         ADMINISTRATIVO                         1.234.567,80"));
    EXPECT_EQ(linhas[13], QStringLiteral("     DUP 1234567890123 X         5,00"));
}

}  // namespace
