#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/Windows1252.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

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

}  // namespace
