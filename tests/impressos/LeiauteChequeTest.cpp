#include "impressos/U_Leiaute_Cheque.h"

#include "platform/core/DateTime.h"
#include "platform/extenso/Extenso.h"
#include "platform/textprint/EscP.h"
#include "platform/textprint/RDprint.h"
#include "support/EscPBytes.h"

#include <gtest/gtest.h>

namespace {

QString Star(int n) { return QString(qMax(n, 0), u'*'); }
// Words of n characters, each telling its position.
QString Words(int n) {
    QString w;
    for (int i = 0; i < n; ++i) w += QChar(u'A' + i % 26);
    return w;
}

TEST(LinhasExtenso, WordsOnlyAtEachBoundary) {
    struct Row {
        int n;
        QString l1, l2;
    };
    auto W = [](int n) { return Words(n); };
    const Row rows[] = {
        {0, "(" + Star(53) + ")", "(" + Star(54) + ")"},
        {52, "(" + W(52) + Star(1) + ")", "(" + Star(54) + ")"},
        {53, "(" + W(53) + ")", "(" + Star(55) + ")"},
        {54, "(" + W(54), Star(53) + ")"},
        {55, "(" + W(55), Star(53) + ")"},
        {56, "(" + W(55), W(56).mid(55) + Star(52) + ")"},
        {108, "(" + W(55), W(108).mid(55) + ")"},
        {109, "(" + W(55), W(109).mid(55)},
        {120, "(" + W(55), W(120).mid(55, 55)},
    };
    for (const Row& r : rows) {
        const TLinhasExtenso l = LinhasExtenso(QStringLiteral("1,00"), W(r.n), false);
        EXPECT_EQ(l.linha1, r.l1) << r.n;
        EXPECT_EQ(l.linha2, r.l2) << r.n;
    }
    // A closed first line is 55 long, a continued second 54.
    EXPECT_EQ(LinhasExtenso({}, W(10), false).linha1.size(), 55);
    EXPECT_EQ(LinhasExtenso({}, W(70), false).linha2.size(), 54);
}

TEST(LinhasExtenso, AmountAndWordsAtEachBoundary) {
    const QString v = QStringLiteral("1.234,56");  // L = 8, A = 44
    const QString head = "(" + v + ")(";
    struct Row {
        int n;
        QString l1, l2;
    };
    auto W = [](int n) { return Words(n); };
    const Row rows[] = {
        {0, head + Star(42) + ")", "(" + Star(57) + ")"},
        {41, head + W(41) + Star(1) + ")", "(" + Star(57) + ")"},
        {42, head + W(42) + ")", "(" + Star(58) + ")"},
        {43, head + W(43), Star(53) + ")"},
        {44, head + W(44), Star(53) + ")"},
        {45, head + W(44), W(45).mid(44) + Star(52) + ")"},
        {97, head + W(44), W(97).mid(44) + ")"},
        {98, head + W(44), W(98).mid(44) + ")"},
        {108, head + W(44), W(108).mid(44) + ")"},
        {109, head + W(44), W(109).mid(44)},
        {115, head + W(44), W(115).mid(44, 66)},
    };
    for (const Row& r : rows) {
        const TLinhasExtenso l = LinhasExtenso(v, W(r.n), true);
        EXPECT_EQ(l.linha1, r.l1) << r.n;
        EXPECT_EQ(l.linha2, r.l2) << r.n;
    }
}

TEST(LinhasExtenso, TheWorkedExampleOf1234_56) {
    const QString w = TExtenso().GetExtenso(qint64(123456)).toUpper();
    const TLinhasExtenso l = LinhasExtenso(QStringLiteral("1.234,56"), w, true);
    EXPECT_EQ(l.linha1, QStringLiteral("(1.234,56)(") + w.left(44));
    EXPECT_EQ(l.linha1.size(), 55);
    EXPECT_EQ(l.linha2, w.mid(44) + Star(29) + ")");
    EXPECT_EQ(l.linha2.size(), 54);
}

class FaceVersoTest : public ::testing::Test {
protected:
    FaceVersoTest() {
        g.largura = 80;
        g.quantidadeCheques = 2;
        g.quantidadeLinhas = 24;
        g.oitavos = true;
        g.valor = {2, 50};
        g.extenso1 = {5, 8};
        g.extenso2 = {6, 2};
        g.nominal = {8, 6};
        g.data = {10, 30};
        g.ano = {10, 70};
        impressora.Saida = gravadora;
    }
    QStringList Page() {
        EXPECT_EQ(gravadora->Trabalhos.size(), 1u);
        return gravadora->Trabalhos.at(0).Grade(0);
    }
    TGeometriaCheque g;
    TRDprint impressora;
    std::shared_ptr<TImpressoraGravadora> gravadora = std::make_shared<TImpressoraGravadora>();
};

TEST_F(FaceVersoTest, TheSecondFaceAcrossStandsAtItsFieldsPlusOneWidth) {
    PreparaFolha(impressora, g, true);
    EXPECT_EQ(impressora.TamanhoQteColunas, 160);
    EXPECT_EQ(impressora.TamanhoQteLPP, TLinhasPorPolegada::Oito);
    impressora.Abrir();
    const QString nominal = QStringLiteral("Construção Ltda e um nome de quarenta ch");  // 40 characters
    ImprimeFace(impressora, g, 1, {1234.56, TExtenso().GetExtenso(1234.56), false, nominal, QStringLiteral("São Paulo"),
                                   EncodeDate(2026, 3, 5)});
    impressora.Fechar();
    const QStringList page = Page();
    EXPECT_EQ(page[1].mid(129, 10), QStringLiteral("(1.234,56)"));
    EXPECT_EQ(page[4].mid(87, 4), QStringLiteral("(UM "));
    EXPECT_EQ(page[4].size(), 160);
    EXPECT_EQ(page[5].mid(81, 14), TExtenso().GetExtenso(1234.56).toUpper().mid(55) + Star(1));
    EXPECT_EQ(page[7].mid(85), nominal + Star(15) + QString(160 - 85 - 55, u' '));
    EXPECT_EQ(page[9].mid(109, 24), QStringLiteral("São Paulo, 05    Março  "));
    EXPECT_EQ(page[9].mid(149, 4), QStringLiteral("2026"));
    EXPECT_EQ(page[9].left(109).trimmed(), QString());
}

// The printer has no national table: it gets the plain letters.
TEST_F(FaceVersoTest, TheFaceReachesThePrinterInPlainAsciiLetters) {
    PreparaFolha(impressora, g, true);
    impressora.Abrir();
    ImprimeFace(impressora, g, 0, {3, TExtenso().GetExtenso(3.0), false, QStringLiteral("Conceição & Cia"),
                                   QStringLiteral("São Paulo"), EncodeDate(2026, 3, 5)});
    impressora.Fechar();
    const QByteArray bytes = RenderEscP(gravadora->Trabalhos.at(0));
    const TLeituraEscP leitura = LeEscP(bytes);
    EXPECT_EQ(leitura.defeitos, QStringList());
    for (const char* texto : {"(TRES REAIS*", "Conceicao & Cia*", "Sao Paulo, 05    Marco"})
        EXPECT_TRUE(bytes.contains(texto)) << texto;
    EXPECT_TRUE(bytes.endsWith("\f\x1b@"));  // the next job starts from the printer's defaults
}

TEST_F(FaceVersoTest, AZeroAmountPrintsOnlyTheFill) {
    impressora.TamanhoQteLinhas = 24;
    impressora.TamanhoQteColunas = 160;
    impressora.Abrir();
    ImprimeFace(impressora, g, 0, {0, TExtenso().GetExtenso(0.0), false, {}, {}, EncodeDate(2026, 12, 31)});
    impressora.Fechar();
    const QStringList page = Page();
    EXPECT_EQ(page[1].mid(49, 6), QStringLiteral("(0,00)"));
    EXPECT_EQ(page[4].mid(7, 55), "(" + Star(53) + ")");
    EXPECT_EQ(page[5].mid(1, 56), "(" + Star(54) + ")");
    EXPECT_EQ(page[7].mid(5, 55), Star(55));
    EXPECT_EQ(page[9].mid(29, 16), QStringLiteral(", 31    Dezembro"));
}

TEST_F(FaceVersoTest, TheBackListsTheTitlesInSixtyCharacterLines) {
    const QString texto = TextoVerso({{"101", ".", "DP"}, {"102", "-", "NF"}, {"103", "BX-77", "DP"}});
    EXPECT_EQ(texto, QStringLiteral("DP-101, NF-102, DP-BX-77"));
    QString longo = Words(100);
    PreparaFolha(impressora, g, false);
    EXPECT_EQ(impressora.TamanhoQteLPP, TLinhasPorPolegada::Seis);  // the backs keep the spacing they find
    impressora.Abrir();
    ImprimeVerso(impressora, g, 0, texto);
    ImprimeVerso(impressora, g, 1, longo);
    impressora.Fechar();
    const QStringList page = Page();
    EXPECT_EQ(page[4].mid(4, 40), QStringLiteral("Este cheque destina-se ao pagamento de: "));
    EXPECT_EQ(page[4].mid(45, 20), texto.left(20));
    EXPECT_EQ(page[5].mid(4, 5), QStringLiteral("X-77 "));  // past twenty characters the text wraps
    EXPECT_EQ(page[4].mid(84, 40), QStringLiteral("Este cheque destina-se ao pagamento de: "));
    EXPECT_EQ(page[4].mid(125, 20), longo.left(20));
    EXPECT_EQ(page[5].mid(84, 60), longo.mid(20, 60));
    EXPECT_EQ(page[6].mid(84, 20), longo.mid(80));
    EXPECT_EQ(page[7].trimmed(), QString());
}

}  // namespace
