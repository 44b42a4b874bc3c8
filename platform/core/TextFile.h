#pragma once
// The one way bank and print files are written and return files read:
// Windows-1252 text, CR LF after every line written (the last one too);
// lines read end at CR LF, LF or CR. A file is read one block at a time,
// so a reading costs the same memory whatever the file's size. Only
// regular files are read: a FIFO would block the caller and a device
// never ends.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

class TTextFile {
public:
    TTextFile() = default;
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    ~TTextFile();

    // Raise EInOutError naming the path when the file cannot be opened.
    void Rewrite(const QString& path);
    // A file created new in the folder, under the prefix and a part nobody
    // can predict, never through a link nor over another file; FileName()
    // names it.
    void RewriteNew(const QString& folder, const QString& prefix);
    // A line longer than maxLineLength characters (0: no limit) raises
    // EInOutError naming the file and the line, so a file without line
    // ends cannot fill memory.
    void Reset(const QString& path, qsizetype maxLineLength = 0);
    // The file being read from its start again, on the file it opened: a
    // file put in its place since is not read.
    void Rewind();
    // The size of the file being read, as it is now.
    qint64 Size() const;

    void Write(const QString& text);
    void WriteLn(const QString& line = QString());
    QString ReadLn();
    // The rest of the file as it has its bytes.
    QByteArray ReadAll();
    // The next line as the file has its bytes, kept until the next reading:
    // for a pass that decodes only some lines.
    const QByteArray& ReadBytesLn();
    bool Eof() const;

    // Flushes what was written to the disk; raises EInOutError, with the
    // system's errno, when the disk refuses it. A write may raise it too.
    void Close();

    bool IsOpen() const { return mode_ != Mode::Closed; }
    int LinesRead() const { return linesRead_; }
    // How the line last read ended: "\r\n", "\r", "\n", or "" at the file's end.
    QLatin1StringView LastLineEnd() const { return lastLineEnd_; }

    // Since the last Rewrite: the lines ended, and where (line and column,
    // from 1) a character the code page lacks was written as "?".
    struct Position {
        qint64 line;
        qsizetype column;
    };
    qint64 LinesWritten() const { return linesWritten_; }
    const QList<Position>& Unmapped() const { return unmapped_; }
    const QString& FileName() const { return path_; }
    // The descriptor of the open file, for what the system tells of it; -1 when closed.
    int Handle() const { return file_.handle(); }

private:
    enum class Mode { Closed, Reading, Writing };
    void RequireMode(Mode mode, const char* operation) const;
    [[noreturn]] void Fail(const QString& action) const;
    [[noreturn]] void Fail(const QString& action, const QString& reason) const;
    // With the system's reason for errno `error`, which the exception keeps.
    [[noreturn]] void Fail(const QString& action, int error) const;
    void OpenRegularFile();
    void StartWriting();
    // The next block of the file once the one in hand is used up; false at its end.
    bool Fill();
    void Put(QStringView text, bool lineEnd);
    void Drain();

    Mode mode_ = Mode::Closed;
    QString path_;
    QFile file_;
    QByteArray block_;  // what is read of the file and not yet taken
    QByteArray encoded_;  // what is written and not yet given to the system
    QByteArray line_;     // the line being read, kept for the next one
    qsizetype position_ = 0;
    qsizetype maxLineLength_ = 0;
    int linesRead_ = 0;
    QLatin1StringView lastLineEnd_;
    qint64 linesWritten_ = 0;
    qsizetype column_ = 0;  // bytes written on the line not yet ended
    QList<Position> unmapped_;
};

// The system's words for an errno.
QString SystemErrorText(int error);

// Gives a closed file of the folder its name in the one step that makes it
// appear there whole, never over another entry (a link included), and
// keeps the name on the disk: false when the name is taken; EInOutError,
// with the file under its first name, when the disk refuses, or when the
// folder's file system has no step that claims a name alone. On a share
// without links the file is copied whole under the name's hidden claim,
// created exclusive, which then takes the name (see TextFile.cpp).
bool RenameNew(const QString& from, const QString& to);

// The steps of a name's claim on a share without links, then of the name
// kept, for whoever follows a claim step by step (a test that stops it).
enum class TClaimStep { Claimed, Copying, Copied, Named, Synced };
void SetClaimObserver(std::function<void(TClaimStep)> observer);
// Whether an entry holds the name, or a claim of it is under way (or was
// left less than an hour ago by a process killed while it claimed).
bool NameTaken(const QString& path);

// Gives a closed file its name in the one step that makes it appear there,
// in place of an earlier regular file of that name: any other entry there
// (a link, a FIFO, a device, a folder) is refused with EInOutError and
// stays as it is, the file under its first name.
void RenameOverFile(const QString& from, const QString& to);
// Raises EInOutError when the name is taken by anything but a regular file.
void RequireFileOrNothing(const QString& path);
