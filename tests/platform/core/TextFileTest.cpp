#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/Windows1252.h"
#include "support/Compartilhamento.h"
#include "support/EntradasPlantadas.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

class TextFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    QByteArray Bytes(const QString& path) const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    void WriteBytes(const QString& path, const QByteArray& bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
};

// Every byte but the two line ends.
QByteArray EveryByte() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += char(b);
    return bytes;
}

// A line of plain ASCII but one byte, in any place of it, is still read through the code page.
TEST(Windows1252, AByteOfTheCodePageIsReadWhereverItStands) {
    for (qsizetype at = 0; at < 17; ++at) {
        QByteArray bytes(17, 'A');
        bytes[at] = char(0x80);
        QString esperado(17, u'A');
        esperado[at] = QChar(0x20AC);
        EXPECT_EQ(FromWindows1252(bytes), esperado) << at;
    }
}

TEST_F(TextFileTest, EveryWindows1252CharacterRoundTrips) {
    const QString text = FromWindows1252(EveryByte());
    EXPECT_EQ(text[0x80 - 2], QChar(0x20AC));  // the euro sign
    EXPECT_EQ(text.indexOf(QChar(0x00E7)), 0xE7 - 2);

    TTextFile out;
    out.Rewrite(Path("all.txt"));
    out.WriteLn(text);
    out.WriteLn(QStringLiteral("segunda"));
    out.Close();
    EXPECT_EQ(Bytes(Path("all.txt")), EveryByte() + "\r\nsegunda\r\n");

    TTextFile in;
    in.Reset(Path("all.txt"));
    EXPECT_EQ(in.ReadLn(), text);
    EXPECT_FALSE(in.Eof());
    EXPECT_EQ(in.ReadLn(), "segunda");
    EXPECT_TRUE(in.Eof());
}

TEST_F(TextFileTest, CharactersTheCodePageLacksAreWrittenAsQuestionMarks) {
    const QString text = QStringLiteral("a\u2713b") + QString::fromUcs4(U"\U0001F600") + u'c';
    EXPECT_EQ(ToWindows1252(text), "a?b?c");
}

TEST_F(TextFileTest, WritesPiecesOfALineAndEndsEveryLine) {
    TTextFile out;
    out.Rewrite(Path("w.txt"));
    out.Write("01");
    out.Write("02");
    out.WriteLn();
    out.WriteLn("");
    out.Close();
    EXPECT_EQ(Bytes(Path("w.txt")), "0102\r\n\r\n");
}

TEST_F(TextFileTest, ReadsLinesEndedByCrLfLfOrCr) {
    WriteBytes(Path("r.txt"), "um\r\ndois\ntres\rquatro\n\ncinco");
    TTextFile in;
    in.Reset(Path("r.txt"));
    QStringList lines;
    while (!in.Eof()) lines << in.ReadLn();
    EXPECT_EQ(lines, (QStringList{"um", "dois", "tres", "quatro", "", "cinco"}));
}

// The file is read a block at a time: lines and line ends across the
// blocks' borders read as any other.
TEST_F(TextFileTest, LinesLongerThanABlockAndEndsAcrossItsBorderReadWhole) {
    const QByteArray longLine(200000, 'x');
    for (const int before : {65535, 65534, 65536}) {
        const QByteArray first(before, 'a');
        WriteBytes(Path("big.txt"), first + "\r\n" + longLine + "\rfim");
        TTextFile in;
        in.Reset(Path("big.txt"));
        QStringList lines;
        while (!in.Eof()) lines << in.ReadLn();
        ASSERT_EQ(lines.size(), 3) << before;
        EXPECT_EQ(lines[0].size(), before);
        EXPECT_EQ(lines[1], QString::fromLatin1(longLine));
        EXPECT_EQ(lines[2], "fim");
    }
}

TEST_F(TextFileTest, AnEmptyFileIsAtItsEnd) {
    WriteBytes(Path("empty.txt"), "");
    TTextFile in;
    in.Reset(Path("empty.txt"));
    EXPECT_TRUE(in.Eof());
}

TEST_F(TextFileTest, OpenFailuresNameThePath) {
    TTextFile f;
    const QString missing = Path("nao/existe.txt");
    const std::function<void(const QString&)> opens[] = {[&](const QString& p) { f.Reset(p); },
                                                         [&](const QString& p) { f.Rewrite(p); }};
    for (const auto& open : opens) {
        try {
            open(missing);
            ADD_FAILURE() << "opened " << missing.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(missing)) << e.what();
        }
    }
    EXPECT_THROW(f.WriteLn("x"), EInOutError);
}

TEST_F(TextFileTest, ANewFileTakesANameNobodyCanPredictInItsFolder) {
    TTextFile a, b;
    a.RewriteNew(dir_.path(), QStringLiteral(".PG.REM."));
    b.RewriteNew(dir_.path() + u'/', QStringLiteral(".PG.REM."));
    EXPECT_NE(a.FileName(), b.FileName());
    for (const TTextFile* f : {&a, &b}) {
        EXPECT_TRUE(f->FileName().startsWith(Path(".PG.REM."))) << f->FileName().toStdString();
        EXPECT_EQ(f->FileName().size(), Path(".PG.REM.").size() + 16 + 4);
        EXPECT_TRUE(f->FileName().endsWith(".tmp"));
    }
    a.WriteLn("um");
    a.Close();
    EXPECT_EQ(Bytes(a.FileName()), "um\r\n");

    try {
        a.RewriteNew(Path("nao-existe"), QStringLiteral("x"));
        ADD_FAILURE() << "created in a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(Path("nao-existe/x"))) << e.what();
    }
}

// The folder as each kind of share has it.
class NomeNoCompartilhamentoTest : public TextFileTest, public ::testing::WithParamInterface<TCompartilhamento> {
protected:
    NomeNoCompartilhamentoTest() { SimulaCompartilhamento(GetParam()); }
    ~NomeNoCompartilhamentoTest() override {
        SimulaCompartilhamento(TCompartilhamento::Local);
        SetClaimObserver({});
    }
    // Bytes of more blocks than one, each file's own.
    static QByteArray Conteudo(char marca) { return QByteArray(200000, marca) + "\r\n"; }
    // Whether a child process given the job ended with 0; killed, or another code, false.
    static bool NoFilho(const std::function<bool()>& job) {
        const pid_t filho = ::fork();
        if (filho == 0) ::_exit(job() ? 0 : 1);
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    }
};

// Whatever is in the way stays as it is, a link and what it points at too.
TEST_P(NomeNoCompartilhamentoTest, ANameIsGivenOnlyWhereNothingIsInTheWay) {
    WriteBytes(Path("alvo"), "alheio");
    WriteBytes(Path("ocupado"), "outro");
    ASSERT_TRUE(QFile::link(Path("alvo"), Path("link")));
    ASSERT_TRUE(QFile::link(Path("nao-existe"), Path("link-solto")));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("pasta"));
    WriteBytes(Path("novo"), "novo");
    for (const char* entrada : {"ocupado", "link", "link-solto", "pasta"}) {
        EXPECT_FALSE(RenameNew(Path("novo"), Path(entrada))) << entrada;
        EXPECT_EQ(Bytes(Path("novo")), "novo");
    }
    EXPECT_EQ(Bytes(Path("alvo")), "alheio");
    EXPECT_EQ(Bytes(Path("ocupado")), "outro");
    EXPECT_FALSE(QFileInfo::exists(Path("nao-existe")));
    EXPECT_TRUE(QFileInfo(Path("link-solto")).isSymLink());

    EXPECT_TRUE(RenameNew(Path("novo"), Path("livre")));
    EXPECT_FALSE(QFileInfo::exists(Path("novo")));
    EXPECT_EQ(Bytes(Path("livre")), "novo");
    EXPECT_THROW(RenameNew(Path("novo"), Path("outro-livre")), EInOutError);
    EXPECT_FALSE(NameTaken(Path("outro-livre")));
}

// Another file claiming the name at each step of a claim under way is
// refused, and stays under its own name; the first takes the name whole.
TEST_P(NomeNoCompartilhamentoTest, TwoClaimsOfOneNameAtAnyStepGiveItOnce) {
    for (const TClaimStep passo : {TClaimStep::Claimed, TClaimStep::Copying, TClaimStep::Copied, TClaimStep::Named,
                                   TClaimStep::Synced}) {
        const QString nome = Path("PG151200.REM") + QString::number(int(passo));
        WriteBytes(Path("um"), Conteudo('1'));
        WriteBytes(Path("outro"), Conteudo('2'));
        bool dentro = false, chegou = false, doOutro = true;
        SetClaimObserver([&](TClaimStep p) {
            if (p != passo || dentro || chegou) return;
            chegou = dentro = true;
            doOutro = RenameNew(Path("outro"), nome);
            dentro = false;
        });
        EXPECT_TRUE(RenameNew(Path("um"), nome)) << int(passo);
        SetClaimObserver({});
        if (!chegou) continue;  // a step of another kind of share
        EXPECT_FALSE(doOutro) << int(passo);
        EXPECT_EQ(Bytes(nome), Conteudo('1')) << int(passo);
        EXPECT_EQ(Bytes(Path("outro")), Conteudo('2')) << int(passo);
    }
    // Two processes at once, round after round: one of them has the name, its file whole.
    for (int rodada = 0; rodada < 20; ++rodada) {
        const QString nome = Path("PG151201.REM") + QString::number(rodada);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t filhos[2];
        for (int i = 0; i < 2; ++i) {
            const QString meu = Path(i ? "b" : "a");
            WriteBytes(meu, Conteudo(char('a' + i)));
            filhos[i] = ::fork();
            if (filhos[i] == 0) {
                char c;
                ::close(fds[1]);
                if (::read(fds[0], &c, 1) < 0) ::_exit(3);  // both go at once, at the pipe's close
                ::_exit(RenameNew(meu, nome) ? 0 : 1);
            }
        }
        ::close(fds[0]);
        ::close(fds[1]);
        int ganhou = -1, ganhadores = 0;
        for (int i = 0; i < 2; ++i) {
            int estado = 0;
            ::waitpid(filhos[i], &estado, 0);
            if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
                ganhou = i;
                ++ganhadores;
            }
        }
        ASSERT_EQ(ganhadores, 1) << "round " << rodada;
        EXPECT_EQ(Bytes(nome), Conteudo(char('a' + ganhou))) << "round " << rodada;
        QFile::remove(Path(ganhou ? "a" : "b"));
    }
}

// A claim killed at every one of its steps leaves under the name nothing
// or the whole file, and the name is not given again: by its file, or by
// the claim it left, until that claim is an hour old.
TEST_P(NomeNoCompartilhamentoTest, AClaimKilledAtAnyStepLeavesNoCutFileUnderTheName) {
    bool inteiro = false;
    for (int morte = 0; !inteiro; ++morte) {
        ASSERT_LT(morte, 20) << "a claim of more steps than any";
        const QString nome = Path("PG151200.REM") + QString::number(morte);
        WriteBytes(Path("escrito"), Conteudo('x'));
        inteiro = NoFilho([&] {
            int passos = 0;
            SetClaimObserver([&](TClaimStep) {
                if (passos++ == morte) ::_exit(9);
            });
            return RenameNew(Path("escrito"), nome);
        });
        if (QFileInfo::exists(nome)) EXPECT_EQ(Bytes(nome), Conteudo('x')) << "killed at step " << morte;
        EXPECT_TRUE(NameTaken(nome)) << "killed at step " << morte;
        WriteBytes(Path("depois"), Conteudo('y'));
        EXPECT_FALSE(RenameNew(Path("depois"), nome)) << "killed at step " << morte;
    }
}

// Where the share has no step that claims a name alone, nothing takes it:
// the caller is told why and where to write instead.
TEST_F(TextFileTest, WhereNoStepClaimsANameAloneTheNameIsRefusedWithWhy) {
    SimulaCompartilhamento(TCompartilhamento::SemPassoUnico);
    WriteBytes(Path("novo"), "novo\r\n");
    try {
        RenameNew(Path("novo"), Path("PG151200.REM"));
        ADD_FAILURE() << "a name taken without a step of one";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("não permite dar um nome a um arquivo num passo único"))) << e.what();
    }
    SimulaCompartilhamento(TCompartilhamento::Local);
    EXPECT_EQ(Bytes(Path("novo")), "novo\r\n");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"novo"});
}

INSTANTIATE_TEST_SUITE_P(Compartilhamentos, NomeNoCompartilhamentoTest, ::testing::ValuesIn(Compartilhamentos),
                         [](const ::testing::TestParamInfo<TCompartilhamento>& info) { return std::string(Nome(info.param)); });

// On a share without links a claim a killed process left an hour ago or
// more is taken over; a younger one may be a claim under way, and refuses.
// A disk that fills during the copy leaves neither the name nor its claim.
TEST_F(TextFileTest, OnAShareWithoutLinksAClaimLeftAnHourAgoIsTakenOver) {
    SimulaCompartilhamento(TCompartilhamento::SmbSemLinks);
    for (const auto& [idade, dada] : {std::pair{3600 + 120, true}, std::pair{60, false}}) {
        const QString nome = Path("PG151200.REM") + QString::number(idade);
        const QByteArray reivindicado = QFile::encodeName(QFileInfo(nome).dir().filePath("." + QFileInfo(nome).fileName() + ".nome"));
        WriteBytes(QFile::decodeName(reivindicado), "cortado");
        struct stat feito {};  // dated by the folder's clock, as the claim's age is read
        ASSERT_EQ(::lstat(reivindicado.constData(), &feito), 0);
        // A clock put forward (faketime) shifts the times read, not those written: the time read back is corrected.
        const time_t alvo = feito.st_mtime - idade;
        time_t escrito = alvo;
        for (int vez = 0; vez < 3 && feito.st_mtime != alvo; ++vez, escrito -= feito.st_mtime - alvo) {
            const struct utimbuf quando{escrito, escrito};
            ASSERT_EQ(::utime(reivindicado.constData(), &quando), 0);
            ASSERT_EQ(::lstat(reivindicado.constData(), &feito), 0);
        }
        ASSERT_EQ(feito.st_mtime, alvo);
        WriteBytes(Path("novo"), "novo\r\n");
        EXPECT_EQ(RenameNew(Path("novo"), nome), dada) << idade;
        EXPECT_EQ(QFileInfo::exists(nome), dada) << idade;
        if (dada) EXPECT_EQ(Bytes(nome), "novo\r\n");
    }
    TDiscoPequeno cheio;
    cheio.Enche();
    if (cheio.Montado()) {
        WriteBytes(Path("grande"), QByteArray(200000, 'g'));
        const QString nome = cheio.Pasta().filePath(QStringLiteral("PG151209.REM"));
        EXPECT_THROW(RenameNew(Path("grande"), nome), EInOutError);
        EXPECT_EQ(cheio.Entradas(), QStringList());
        EXPECT_EQ(Bytes(Path("grande")), QByteArray(200000, 'g'));
    }
    SimulaCompartilhamento(TCompartilhamento::Local);
    if (!cheio.Montado()) GTEST_SKIP() << "no small disk to fill: mounting a tmpfs needs root";
}

// An earlier file of the name is replaced; anything else there stays as it
// is, and so does what a link points at, the new file under its first name.
TEST_F(TextFileTest, AFileTakesTheNameOfAnEarlierFileButOfNothingElse) {
    WriteBytes(Path("alvo"), "alheio");
    WriteBytes(Path("antigo"), "antigo");
    WriteBytes(Path("novo"), "novo");
    RenameOverFile(Path("novo"), Path("antigo"));
    EXPECT_EQ(Bytes(Path("antigo")), "novo");
    EXPECT_FALSE(QFileInfo::exists(Path("novo")));

    WriteBytes(Path("novo"), "novo");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("pasta"));
    ASSERT_TRUE(QFile::link(Path("nao-existe"), Path("link-solto")));
    QStringList entradas = {"pasta", "link-solto"};
    for (const TEntradaPlantada e : {TEntradaPlantada::Link, TEntradaPlantada::Fifo, TEntradaPlantada::Dispositivo})
        if (Planta(e, Path(Nome(e)), Path("alvo"))) entradas << Nome(e);
    for (const QString& entrada : entradas) {
        try {
            RenameOverFile(Path("novo"), dir_.filePath(entrada));
            ADD_FAILURE() << "replaced " << entrada.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(u"remova-o")) << e.what();
        }
        EXPECT_EQ(Bytes(Path("novo")), "novo");
        struct stat status {};
        EXPECT_TRUE(::lstat(QFile::encodeName(dir_.filePath(entrada)).constData(), &status) == 0 && !S_ISREG(status.st_mode));
    }
    EXPECT_EQ(Bytes(Path("alvo")), "alheio");
    EXPECT_FALSE(QFileInfo::exists(Path("nao-existe")));
}

// What the disk refused is told in its words, not as "Unknown error", and a
// disk that fills in the middle of a write leaves no file said to be whole.
TEST_F(TextFileTest, AWriteTheDiskRefusesNamesItsCause) {
    TDiscoPequeno vazio, cheio;
    cheio.Enche();
    const struct {
        QString pasta;  // none: the device that is always full
        qsizetype linha;
    } casos[] = {{{}, 100}, {vazio.Pasta().path(), 100000}, {cheio.Pasta().path(), 100}};
    for (const auto& c : casos) {
        if (!c.pasta.isEmpty() && !vazio.Montado()) continue;
        TTextFile f;
        if (c.pasta.isEmpty()) f.Rewrite(QStringLiteral("/dev/full"));
        else f.RewriteNew(c.pasta, QStringLiteral(".x."));
        try {
            f.WriteLn(QString(c.linha, u'x'));
            f.Close();
            ADD_FAILURE() << "written to " << c.pasta.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.what();
        }
    }
    if (!vazio.Montado()) GTEST_SKIP() << "no small disk to fill: mounting a tmpfs needs root";
}

TEST_F(TextFileTest, TheRestOfAFileIsReadAsItHasItsBytes) {
    const QByteArray bytes = EveryByte() + "\r\n" + QByteArray(70000, 'y') + "\rz";
    WriteBytes(Path("resto.txt"), bytes);
    TTextFile in;
    in.Reset(Path("resto.txt"));
    EXPECT_EQ(in.ReadBytesLn(), EveryByte());
    EXPECT_EQ(in.ReadAll(), bytes.mid(EveryByte().size() + 2));
    EXPECT_TRUE(in.Eof());
}

// A file read again from its start is the one opened, though another now
// has its name, and its size is the one it has now.
TEST_F(TextFileTest, ARewoundFileIsReadAgainFromTheFileItOpened) {
    const QByteArray bytes = QByteArray(70000, 'x') + "\r\nfim\r\n";
    WriteBytes(Path("lido.txt"), bytes);
    TTextFile in;
    in.Reset(Path("lido.txt"));
    while (!in.Eof()) in.ReadBytesLn();
    WriteBytes(Path("outro.txt"), "outro\r\n");
    ASSERT_TRUE(QFile::remove(Path("lido.txt")) && QFile::rename(Path("outro.txt"), Path("lido.txt")));
    in.Rewind();
    EXPECT_EQ(in.LinesRead(), 0);
    EXPECT_EQ(in.ReadBytesLn(), QByteArray(70000, 'x'));
    EXPECT_EQ(in.ReadBytesLn(), "fim");
    EXPECT_TRUE(in.Eof());
    EXPECT_EQ(in.LinesRead(), 2);
    EXPECT_EQ(in.Size(), bytes.size());
}

}  // namespace
