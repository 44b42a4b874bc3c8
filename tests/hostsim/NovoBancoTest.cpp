// The steps of a new bank that fail no other test when left out: the bank
// stand-in's answer in the layout of its return, and the bank's own tests of
// its remittance, of its reader and of the demo's verdicts of its batch.
// Each failure names the step's file.

#include "hostsim/Banks.h"
#include "hostsim/DemoReturns.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The text of every test source of a folder of tests/.
QString TestesDe(const QString& pasta) {
    const QDir dir(QStringLiteral(TARVELO_TESTS "/") + pasta);
    QString texto;
    for (const QString& nome : dir.entryList({"*.cpp", "*.h"}, QDir::Files)) {
        QFile file(dir.filePath(nome));
        if (file.open(QIODevice::ReadOnly)) texto += QString::fromUtf8(file.readAll());
    }
    return texto;
}

bool Nomeia(const QString& texto, const QString& nome) {
    return texto.contains(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(nome) + QStringLiteral("\\b"),
                                             QRegularExpression::CaseInsensitiveOption));
}

// GeraPagamentoEletronicoSafra of U_GeraPagamentoEletronicoSafra.cpp.
QString GeradorDa(const char* unidade) { return QString::fromLatin1(unidade).mid(2).chopped(4); }

// ProcessarRetornoSafra of ex_processar_retorno_safra, in any case.
QString LeitorDe(const char* exportacao) {
    return QStringLiteral("ProcessarRetorno") + QString::fromLatin1(exportacao).remove(QStringLiteral("ex_processar_retorno_"));
}

}  // namespace

TEST(NovoBanco, TheBankStandInAnswersTheLayoutOfEveryReader) {
    for (const TBank& banco : Banks)
        if (banco.reader)
            EXPECT_TRUE(StandInAnswers(QLatin1String(banco.reader->layout)))
                << "the bank stand-in answers no remittance in " << banco.reader->layout << ", which " << banco.reader->exportName
                << " reads: answer it in hostsim/BancoCnab240.cpp or hostsim/BancoSemLotes.cpp and name the layout in "
                   "AnsweredLayouts of hostsim/DemoReturns.cpp";
}

TEST(NovoBanco, EveryBankHasTestsOfItsRemittanceItsReaderAndItsDemoVerdicts) {
    const QString remessa = TestesDe(QStringLiteral("remessa")), retorno = TestesDe(QStringLiteral("retorno"));
    QFile host(QStringLiteral(TARVELO_TESTS "/hostsim/TarveloHostTest.cpp"));
    ASSERT_TRUE(host.open(QIODevice::ReadOnly));
    const QString veredictos = QString::fromUtf8(host.readAll());
    for (const TBank& banco : Banks) {
        const QString gerador = GeradorDa(banco.unit);
        EXPECT_TRUE(Nomeia(remessa, gerador)) << "no test in tests/remessa/ runs " << qPrintable(gerador)
                                              << ": test its batch against its golden file and its own refusals in a test of "
                                                 "tests/remessa/, built in tests/remessa/CMakeLists.txt";
        if (!banco.reader) continue;
        const QString leitor = LeitorDe(banco.reader->exportName);
        EXPECT_TRUE(Nomeia(retorno, leitor)) << "no test in tests/retorno/ reads a return with " << qPrintable(leitor)
                                             << ": read its bank's return in tests/retorno/ (RetornoFixture.h)";
        if (QLatin1String(banco.reader->layout) == QLatin1String("CNAB 240")) continue;  // the demo's CNAB 240 returns are checked together
        const QString lote = QStringLiteral("Veredictos(demo->out, %1)").arg(banco.jobs.front().batch);
        EXPECT_TRUE(veredictos.contains(lote)) << "tests/hostsim/TarveloHostTest.cpp checks no verdict of the demo's batch "
                                               << banco.jobs.front().batch << ", read by " << banco.reader->exportName;
    }
}
