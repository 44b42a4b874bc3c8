/*
 * Checks text printing from page composition down to the bytes a device receives. The first tests
 * place texts by line and column and inspect the job that closing hands to the output, be it a
 * recorder, the preview or a printer named in the set-up dialog. The next ones compare rendered
 * ESC/P bytes with a fixture and with a hand-worked position. The last group sends raw bytes to
 * files, FIFOs and a fake spooler command, with scripted answers standing for the user when a
 * printer stalls.
 */
#include "platform/textprint/EscP.h"
#include "platform/textprint/RDprint.h"
#include "platform/textprint/RawPrinter.h"
#include "platform/textprint/TextPreview.h"

#include "platform/core/Exceptions.h"
#include "support/ScriptedUi.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// EXPECT is used because an ASSERT cannot return from a function with a value; a missing fixture
// is reported by name and the caller then compares against empty bytes.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(TARVELO_FIXTURES "/textprint/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class RDprintTest : public ::testing::Test {
protected:
    // The page is kept at 4 lines by 12 columns so that whole grids can be written out in the
    // expectations. Tests that need another size or output replace these before closing the job.
    RDprintTest() {
        impressora.Saida = gravadora;
        impressora.TamanhoQteLinhas = 4;
        impressora.TamanhoQteColunas = 12;
    }
    ScriptedUi ui;
    std::shared_ptr<TImpressoraGravadora> gravadora = std::make_shared<TImpressoraGravadora>();
    TRDprint impressora;
};

// Lines and columns count from 1, and a later text overwrites only the cells it covers: "AB" at
// column 1 and then "x" at column 2 leave "Ax". The job still holds the texts in call order, so
// textos[1] is the ImpF one. A text of 12 characters at column 10 gives a row of 21, though the
// page is 12 wide.
TEST_F(RDprintTest, TextsLandAtTheirLinesAndColumnsPageByPage) {
    impressora.TamanhoQteLPP = TLinhasPorPolegada::Oito;
    impressora.Abrir();
    impressora.Imp(1, 1, QStringLiteral("AB"));
    impressora.ImpF(2, 5, QStringLiteral("çé"), Negrito | Comp12);
    impressora.Imp(1, 2, QStringLiteral("x"));  // over the earlier text
    impressora.Novapagina();
    impressora.Imp(4, 10, QStringLiteral("fim da linha"));
    impressora.Fechar();

    ASSERT_EQ(gravadora->Trabalhos.size(), 1u);
    const TTrabalhoTexto& t = gravadora->Trabalhos[0];
    EXPECT_EQ(t.lpp, TLinhasPorPolegada::Oito);
    ASSERT_EQ(t.paginas.size(), 2u);
    EXPECT_EQ(t.Grade(0), (QStringList{"Ax          ", "    çé      ", "            ", "            "}));
    EXPECT_EQ(t.paginas[0].textos[1].fontes, TFontes(Negrito | Comp12));
    EXPECT_EQ(t.Grade(1).at(3), QStringLiteral("         fim da linha"));  // a text past the width is kept whole
}

TEST_F(RDprintTest, SettingsAreTakenWhenTheJobCloses) {
    impressora.Abrir();
    impressora.TamanhoQteLinhas = 6;
    impressora.Imp(6, 1, QStringLiteral("x"));
    impressora.Fechar();
    EXPECT_EQ(gravadora->Trabalhos.at(0).linhas, 6);
}

TEST_F(RDprintTest, ACancelledSetupDropsTheJob) {
    ui.Script().AnswerText(QString());
    impressora.Abrir();
    EXPECT_FALSE(impressora.Setup());
    // After a refused set-up, Imp and Fechar still run without an error, so a caller need not
    // branch on the result.
    impressora.Imp(1, 1, QStringLiteral("x"));
    impressora.Fechar();
    EXPECT_TRUE(gravadora->Trabalhos.empty());

    // The same object prints again: the cancellation belongs to the job it was given for and not
    // to the printer.
    ui.Script().AnswerText(QStringLiteral("print"));
    impressora.Abrir();
    EXPECT_TRUE(impressora.Setup());
    impressora.Fechar();
    EXPECT_EQ(gravadora->Trabalhos.size(), 1u);
}

// The set-up names where the job goes, as the user knows the printer.
TEST_F(RDprintTest, TheSetupNamesThePrinterTheJobGoesTo) {
    const std::pair<QString, QString> casos[] = {
        {"/dev/usb/lp0", "/dev/usb/lp0"},
        {"lp:", "a fila padrão do sistema"},
        {"lp:epson", "a fila epson do sistema"},
        {"  ", "nenhuma: informe-a em TARVELO_PRINTER ou em tarvelo.ini"},
    };
    for (const auto& [dispositivo, nome] : casos) {
        impressora.Saida = std::make_shared<TImpressoraMatricial>(dispositivo);
        // The answer is queued before Setup asks for it. Cancelling also keeps Fechar from sending
        // anything to the real device or queue named in the case.
        ui.Script().AnswerText(QString());
        impressora.Abrir();
        impressora.Setup();
        impressora.Fechar();
        EXPECT_EQ(ui.Script().Dialogs().back().caption, nome) << dispositivo.toStdString();
    }
    impressora.Saida = std::make_shared<TVisualizacaoTexto>();
    ui.Script().AnswerText(QString());
    impressora.Setup();
    EXPECT_EQ(ui.Script().Dialogs().back().caption, "a visualização na tela");
}

TEST_F(RDprintTest, PositionsOffThePageOrOutsideAJobAreRefused) {
    EXPECT_THROW(impressora.Imp(1, 1, QStringLiteral("x")), EInOutError);
    impressora.Abrir();
    // The page has 4 lines, so 5 is the first one past the end, and 0 is refused for both line and
    // column.
    EXPECT_THROW(impressora.Imp(5, 1, QStringLiteral("x")), EInOutError);
    EXPECT_THROW(impressora.Imp(0, 1, QStringLiteral("x")), EInOutError);
    EXPECT_THROW(impressora.Imp(1, 0, QStringLiteral("x")), EInOutError);
}

TEST_F(RDprintTest, ThePreviewShowsEveryPageGrid) {
    impressora.Saida = std::make_shared<TVisualizacaoTexto>();
    impressora.TamanhoQteLinhas = 2;
    impressora.TamanhoQteColunas = 4;
    impressora.Abrir();
    impressora.Imp(2, 2, QStringLiteral("ab"));
    // Nothing is printed after this break, yet the page it opens is counted and shown as a blank
    // grid.
    impressora.Novapagina();
    impressora.Fechar();
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].text,
              QStringLiteral("--- Página 1 de 2 ---\n    \n ab \n--- Página 2 de 2 ---\n    \n    "));
}

TEST(EscP, ASmallJobRendersAsTheFixture) {
    TTrabalhoTexto t;
    t.linhas = 6;
    t.colunas = 40;
    t.lpp = TLinhasPorPolegada::Oito;
    t.fontePadrao = TTamanhoFonte::S10cpp;
    t.paginas.resize(2);
    t.paginas[0].textos = {{1, 11, QStringLiteral("AÇÃO"), 0},
                           {1, 1, QStringLiteral("(1,00)"), Negrito | Comp12},
                           {3, 5, QStringLiteral("17"), Comp17},
                           {3, 30, QStringLiteral("20"), Comp20}};
    t.paginas[1].textos = {{2, 2, QStringLiteral("x"), 0}};
    EXPECT_EQ(RenderEscP(t), Fixture("pequeno.prn"));
}

// At 12 characters an inch a column is 60/12 = 5 sixtieths wide. Column 61 has 60 columns before
// it, hence 300, which is 0x012C and goes out low byte first as 2C 01. The literal is split before
// "a" because that letter would otherwise be read as part of the hex escape.
TEST(EscP, TwelvePitchDefaultMovesFiveSixtiethsAColumn) {
    TTrabalhoTexto t;
    t.fontePadrao = TTamanhoFonte::S12cpp;
    t.paginas.resize(1);
    t.paginas[0].textos = {{1, 61, QStringLiteral("a"), 0}};
    EXPECT_TRUE(RenderEscP(t).contains(QByteArray("\x1b$\x2c\x01" "a", 5)));  // 300/60 inch
}

class RawPrinterTest : public ::testing::Test {
protected:
    // Every question whether to try the printer again, answered as given.
    RawPrinterTest() {
        // The handler reads resposta when the question comes up, so a test may change it at any
        // point before SendRaw.
        ui.Script().OnDialog = [this](const TDialogRecord& d) {
            perguntas << d.text;
            ui.Script().Answer(resposta);
        };
    }
    // A FIFO behaves like a device that can stall: it holds a limited number of bytes, and its
    // reader decides when more fit. Names must differ within a test, since mkfifo fails on an
    // existing path.
    QString Fifo(const char* nome) {
        const QString fifo = dir.filePath(QString::fromLatin1(nome));
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        return fifo;
    }
    static QString Pergunta(const QString& impressora) {
        return "A impressora \"" + impressora + "\" não respondeu: verifique o papel e a conexão. Tentar novamente?";
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    int resposta = mrNo;
    QStringList perguntas;
};

TEST_F(RawPrinterTest, ADeviceFileReceivesJobsOneAfterTheOther) {
    const QString device = dir.filePath(QStringLiteral("lp0"));
    SendRaw(device, QByteArray("\x1b@um\f"));
    // The second job must be appended; opening the file with truncation would lose the first.
    SendRaw(device, QByteArray("dois\f"));
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x1b@um\fdois\f"));
}

TEST_F(RawPrinterTest, TheSpoolerGetsTheQueueAsOneArgumentAndTheBytesUnchanged) {
    const QString lp = dir.filePath(QStringLiteral("lp"));
    QFile script(lp);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The fake command writes its arguments one per line to "args" and its standard input to
    // "job", both beside itself. The quoted "$@" keeps an argument with spaces on one line.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                 "cat > \"$(dirname \"$0\")/job\"\n");
    // Closing flushes the script, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The directory goes in front so that the fake lp is found first; the old path stays because
    // the script itself needs cat and dirname.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    // If the queue name passed through a shell, the semicolon would start a second command and
    // create the file looked for below. The bytes 80 and FF are not valid UTF-8, so a conversion
    // to text on the way would change them.
    SendRaw(QStringLiteral("lp:fila; touch pwned"), QByteArray("\x1b@\x80\xff", 4));
    qputenv("PATH", path);

    QFile args(dir.filePath(QStringLiteral("args"))), job(dir.filePath(QStringLiteral("job")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("-d\nfila; touch pwned\n-o\nraw\n"));
    EXPECT_EQ(job.readAll(), QByteArray("\x1b@\x80\xff", 4));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST_F(RawPrinterTest, NoPrinterOrAnUnwritableOneIsAnError) {
    EXPECT_THROW(SendRaw(QString(), "x"), EInOutError);
    EXPECT_THROW(SendRaw(dir.filePath(QStringLiteral("no/such/dir/lp0")), "x"), EInOutError);
}

// A printer that takes nothing is told to the user within the wait, and a
// write it refuses in the system's words; the host goes on either way. The
// user who will not try a stopped printer again has the error.
TEST_F(RawPrinterTest, APrinterThatDoesNotTakeTheJobIsAnErrorWithinTheWait) {
    // The readers below open with O_NONBLOCK because a plain read-only open of a FIFO waits for a
    // writer, and the writer here is this same thread, later on.
    const QString semLeitor = Fifo("fifo-sem-leitor"), parado = Fifo("fifo-parado"), largado = Fifo("fifo-largado");
    // A reader that opened its FIFO and reads nothing.
    const int leitorParado = ::open(QFile::encodeName(parado).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(leitorParado, 0);
    // One that reads a little and leaves in the middle of the job.
    const int leitorQueLarga = ::open(QFile::encodeName(largado).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(leitorQueLarga, 0);
    // It leaves once the job has filled its FIFO, however late a loaded
    // machine gets the writer there, so that it leaves in the middle of it.
    std::thread larga([&] {
        const int capacidade = ::fcntl(leitorQueLarga, F_GETPIPE_SZ);
        const QDeadlineTimer limite(std::chrono::seconds(30));
        // FIONREAD gives the bytes waiting unread, so the loop ends when the FIFO is full. The
        // time limit lets the join below return even if no job arrives.
        for (int guardados = 0; ::ioctl(leitorQueLarga, FIONREAD, &guardados) == 0 && guardados < capacidade && !limite.hasExpired();)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char pouco[4096];
        // Once the only reader closes with the job unfinished, further writing fails with EPIPE,
        // the reason expected for this printer.
        [[maybe_unused]] const ssize_t lidos = ::read(leitorQueLarga, pouco, sizeof pouco);
        ::close(leitorQueLarga);
    });
    // The reader that leaves is given the wait of a real printer, so that a
    // loaded machine that wakes it late still sees it leave, not time out.
    const struct {
        // The error must contain both the printer's name and motivo, a fragment that tells the
        // kinds of failure apart.
        QString impressora;
        QString motivo;
        std::chrono::milliseconds espera;
    } casos[] = {
        {largado, QString::fromLocal8Bit(std::strerror(EPIPE)), std::chrono::seconds(10)},
        {semLeitor, QStringLiteral("\" não respondeu: verifique"), std::chrono::milliseconds(200)},
        {parado, QStringLiteral("não respondeu em 0,2 segundos"), std::chrono::milliseconds(200)},
        {QStringLiteral("/dev/full"), QString::fromLocal8Bit(std::strerror(ENOSPC)), std::chrono::milliseconds(200)},
    };
    const QByteArray trabalho(1 << 20, 'x');  // more than a FIFO holds
    for (const auto& c : casos) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            SendRaw(c.impressora, trabalho, c.espera);
            // Reached only if SendRaw returns normally. This failure is not fatal, so the loop
            // goes on to the join; leaving the test with the thread unjoined would end the
            // process.
            ADD_FAILURE() << "sent to " << c.impressora.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(c.motivo)) << e.what();
            EXPECT_TRUE(e.Message().contains(c.impressora)) << e.what();
        }
        // Both sides are in milliseconds: a wait of 200 allows up to 3200, with the extra 3
        // seconds as slack for a slow machine.
        EXPECT_LT(relogio.elapsed(), (c.espera + std::chrono::seconds(3)).count()) << c.impressora.toStdString();
    }
    larga.join();
    ::close(leitorParado);
    // Only the printer that was opened and then stalled leads to a question, and the default
    // answer of no ends it after one.
    EXPECT_EQ(perguntas, QStringList{Pergunta(parado)});
}

// A printer that stops in the middle of a job, longer than the wait (a
// person feeding the next leaf): on yes the job goes on from the byte where
// it stopped, and the printer has the whole job once, in order.
TEST_F(RawPrinterTest, APrinterThatStopsMidJobGoesOnWhenTheUserSaysSo) {
    const QString fifo = Fifo("fifo-pausa");
    const int leitor = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(leitor, 0);
    QByteArray trabalho;
    // Rising numbers make a lost, repeated or swapped piece visible in the content, which a single
    // repeated byte would not.
    for (int i = 0; trabalho.size() < (1 << 19); ++i) trabalho += QByteArray::number(i) + ' ';
    const auto espera = std::chrono::milliseconds(250);
    // What a printer takes at 8 seconds of pause when the wait is 5.
    const auto pausa = espera * 8 / 5;
    // Written by the reader thread alone until it is joined; the test looks at it only afterwards.
    QByteArray recebido;
    std::thread impressora([&] {
        char bloco[4096];
        bool pausou = false;
        for (;;) {
            const ssize_t n = ::read(leitor, bloco, sizeof bloco);
            if (n > 0) {
                recebido.append(bloco, n);
                // With half the job still to come, far more than a FIFO holds by default, the
                // writer is sure to stall during the pause. That pause is 250 * 8 / 5 = 400 ms,
                // longer than one wait.
                if (!pausou && recebido.size() > trabalho.size() / 2) {
                    pausou = true;
                    std::this_thread::sleep_for(pausa);
                }
                continue;
            }
            // A read of 0 also occurs before the writer has opened the FIFO, so it means the end
            // only once something has arrived.
            if (n == 0 && recebido.size() > 0) break;  // the writer closed the job
            pollfd pronto{leitor, POLLIN, 1000};
            ::poll(&pronto, 1, 1000);
        }
        ::close(leitor);
    });
    resposta = mrYes;
    SendRaw(fifo, trabalho, espera);
    impressora.join();
    // Compared as a bool so that a mismatch prints the two sizes and not half a megabyte of text.
    EXPECT_TRUE(recebido == trabalho) << recebido.size() << " of " << trabalho.size() << " bytes";
    ASSERT_FALSE(perguntas.isEmpty());
    // The number of questions depends on timing, so the expected list takes its length from the
    // actual one and only the wording is fixed.
    EXPECT_EQ(perguntas, QStringList(perguntas.size(), Pergunta(fifo)));
}

}  // namespace
