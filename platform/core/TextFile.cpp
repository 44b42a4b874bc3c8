#include "platform/core/TextFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 BlockSize = 64 * 1024;

QString SystemError() { return SystemErrorText(errno); }

[[noreturn]] void FailRename(const QString& from, const QString& to) {
    throw EInOutError(QStringLiteral("Não foi possível dar ao arquivo %1 o nome %2: %3").arg(from, to, SystemError()));
}

// Whether both names are entries of one file.
bool SameFile(const QByteArray& a, const QByteArray& b) {
    struct stat sa {}, sb {};
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The folder's entries on the disk, so that a name given is a name kept.
void SyncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced)
        throw EInOutError(QStringLiteral("Não foi possível gravar no disco a pasta de %1: %2").arg(path, SystemError()));
}

// The first CR or LF, or end. memchr scans many bytes a step where a test
// of each byte for either goes one by one; a window keeps a file with one
// kind of line end from scanning its whole block for the other at each line.
// A window at a time, not a test of each byte: saves 494 M of bench_return n:100000's 6,202 M at 2b40087
const char* LineEnd(const char* begin, const char* end) {
    constexpr qsizetype Window = 256;
    for (const char* at = begin; at < end;) {
        const char* const to = at + std::min<qsizetype>(Window, end - at);
        const auto* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(to - at)));
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', size_t((lf ? lf : to) - at)));
        if (cr || lf) return cr ? cr : lf;
        at = to;
    }
    return end;
}

}  // namespace

TTextFile::~TTextFile() { file_.close(); }

void TTextFile::Rewrite(const QString& path) {
    if (IsOpen()) Close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail(QStringLiteral("criar"));
    StartWriting();
}

void TTextFile::RewriteNew(const QString& folder, const QString& prefix) {
    if (IsOpen()) Close();
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // A name taken is tried again; a hundred in a row is no longer chance.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 16; ++i) name += QLatin1Char(Letters[QRandomGenerator::system()->bounded(62)]);
        path_ = QDir(folder).filePath(name + QStringLiteral(".tmp"));
        // O_EXCL: an entry of that name, a link too, is never opened.
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) Fail(QStringLiteral("criar"), errno);
        file_.setFileName(path_);
        if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Fail(QStringLiteral("criar"));
        }
        return StartWriting();
    }
    Fail(QStringLiteral("criar"), QStringLiteral("a pasta não aceita um nome novo"));
}

void TTextFile::StartWriting() {
    mode_ = Mode::Writing;
    encoded_.resize(0);
    linesWritten_ = 0;
    column_ = 0;
    unmapped_.clear();
}

void TTextFile::Reset(const QString& path, qsizetype maxLineLength) {
    if (IsOpen()) Close();
    path_ = path;
    OpenRegularFile();
    block_.clear();
    position_ = 0;
    maxLineLength_ = maxLineLength;
    linesRead_ = 0;
    mode_ = Mode::Reading;
    Fill();
}

void TTextFile::Rewind() {
    RequireMode(Mode::Reading, "ler");
    if (!file_.seek(0)) Fail(QStringLiteral("ler"));
    block_.clear();
    position_ = 0;
    linesRead_ = 0;
    Fill();
}

qint64 TTextFile::Size() const {
    RequireMode(Mode::Reading, "ler");
    return file_.size();
}

// Opened without blocking and checked on the open descriptor, so a FIFO
// put in the file's place between a check and the open blocks nothing.
void TTextFile::OpenRegularFile() {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(QStringLiteral("abrir"), errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Fail(QStringLiteral("abrir"), QStringLiteral("não é um arquivo comum; escolha um arquivo de texto"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_.setFileName(path_);
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(QStringLiteral("abrir"));
    }
}

bool TTextFile::Fill() {
    if (position_ < block_.size()) return true;
    block_ = file_.read(BlockSize);
    position_ = 0;
    if (block_.isEmpty() && file_.error() != QFileDevice::NoError) Fail(QStringLiteral("ler"));
    return !block_.isEmpty();
}

void TTextFile::Write(const QString& text) { Put(text, false); }

void TTextFile::WriteLn(const QString& line) {
    Put(line, true);
    ++linesWritten_;
    column_ = 0;
}

// Through the one buffer of the file, whatever the number of lines.
void TTextFile::Put(QStringView text, bool lineEnd) {
    RequireMode(Mode::Writing, "gravar");
    QList<qsizetype> unmapped;
    const qsizetype start = encoded_.size();
    AppendWindows1252(text, encoded_, &unmapped);
    if (lineEnd) encoded_.append("\r\n", 2);
    for (const qsizetype at : unmapped) unmapped_.append({linesWritten_ + 1, column_ + at + 1});
    column_ += encoded_.size() - start;
    if (encoded_.size() >= BlockSize) Drain();
}

// By the system's own call: a disk that fills takes part of a write without
// a word, and the write of the rest tells, in errno, why it cannot be.
void TTextFile::Drain() {
    for (qsizetype written = 0; written < encoded_.size();) {
        const ssize_t n = ::write(file_.handle(), encoded_.constData() + written, size_t(encoded_.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            encoded_.resize(0);
            Fail(QStringLiteral("gravar"), error);
        }
        written += n;
    }
    encoded_.resize(0);
}

QString TTextFile::ReadLn() { return FromWindows1252(ReadBytesLn()); }

QByteArray TTextFile::ReadAll() {
    RequireMode(Mode::Reading, "ler");
    QByteArray rest = block_.mid(position_);
    for (position_ = block_.size(); Fill(); position_ = block_.size()) rest += block_;
    return rest;
}

const QByteArray& TTextFile::ReadBytesLn() {
    RequireMode(Mode::Reading, "ler");
    line_.resize(0);
    lastLineEnd_ = {};
    while (Fill()) {
        const char* begin = block_.constData() + position_;
        const char* end = block_.constData() + block_.size();
        const char* stop = LineEnd(begin, end);
        line_.append(begin, stop - begin);
        position_ += stop - begin;
        if (maxLineLength_ > 0 && line_.size() > maxLineLength_)
            throw EInOutError(QStringLiteral("A linha %1 do arquivo %2 passa de %3 caracteres: escolha um arquivo de texto.")
                                  .arg(QString::number(linesRead_ + 1), path_, QString::number(maxLineLength_)));
        if (stop == end) continue;
        const char terminator = *stop;
        ++position_;
        // A CR LF may straddle two blocks.
        lastLineEnd_ = terminator == '\n' ? QLatin1StringView("\n") : QLatin1StringView("\r");
        if (terminator == '\r' && Fill() && block_[position_] == '\n') {
            ++position_;
            lastLineEnd_ = QLatin1StringView("\r\n");
        }
        break;
    }
    Fill();
    ++linesRead_;
    return line_;
}

bool TTextFile::Eof() const {
    RequireMode(Mode::Reading, "ler");
    return position_ >= block_.size();
}

void TTextFile::Close() {
    const Mode mode = mode_;
    mode_ = Mode::Closed;
    block_.clear();
    position_ = 0;
    if (mode != Mode::Writing) return file_.close();
    // On the disk, not in its caches: a file closed is a file kept.
    try {
        Drain();
    } catch (const EInOutError&) {
        file_.close();
        throw;
    }
    const bool synced = ::fsync(file_.handle()) == 0;
    const int error = errno;
    file_.close();
    if (!synced) Fail(QStringLiteral("gravar"), error);
}

void TTextFile::RequireMode(Mode mode, const char* operation) const {
    if (mode_ != mode)
        throw EInOutError(QStringLiteral("Arquivo não aberto para %1: %2").arg(QLatin1String(operation), path_));
}

void TTextFile::Fail(const QString& action) const { Fail(action, file_.errorString()); }

void TTextFile::Fail(const QString& action, const QString& reason) const {
    throw EInOutError(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(action, path_, reason));
}

void TTextFile::Fail(const QString& action, int error) const {
    throw EInOutError(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(action, path_, SystemErrorText(error)), error);
}

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

namespace {

std::function<void(TClaimStep)> ClaimObserver;

void Reach(TClaimStep step) {
    if (ClaimObserver) ClaimObserver(step);
}

// The second name made in one step, as link() never replaces an entry: on
// a local disk, on NFS and on SMB with links, the server decides. A network
// share may lose the reply to a link() it made and say the name is taken:
// the entry there is looked at, and taken when it is this file. False when
// another holds the name; errno ENOTSUP when the file system makes no links.
bool LinkNew(const QByteArray& source, const QByteArray& target) {
    if (::link(source.constData(), target.constData()) == 0) return true;
    const int error = errno;
    if (error == EEXIST) {
        const bool own = SameFile(source, target);
        errno = EEXIST;
        return own;
    }
    errno = error == EPERM || error == EOPNOTSUPP || error == ENOSYS ? ENOTSUP : error;
    return false;
}

// The hidden entry whose exclusive creation claims the name on a share
// without links: ".PG151200.REM.nome" beside "PG151200.REM".
QByteArray ClaimOf(const QString& to) {
    const QFileInfo target(to);
    return QFile::encodeName(target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".nome")));
}

// Older than any claim takes, by the folder's own clock (a file made there
// and gone): what a process killed while it claimed left. A claim takes
// the time of a copy; an hour is many.
bool StaleClaim(const QByteArray& claim) {
    constexpr qint64 Hour = 3600;
    struct stat status {};
    if (::lstat(claim.constData(), &status) != 0) return false;
    const QByteArray probe = claim + ".agora";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat now {};
    const bool dated = ::fstat(fd, &now) == 0;
    ::close(fd);
    ::unlink(probe.constData());
    return dated && now.st_mtime - status.st_mtime > Hour;
}

// A share that makes no links and whose rename replaces (SMB without
// links; renameat2's RENAME_NOREPLACE there is the client's own look-up
// before a rename that replaces): the name's claim is created exclusive,
// which the server decides, and the bytes are copied into it and synced;
// only then, the name looked at and found free, the whole copy takes it.
// No file of ours takes a name claimed by another, and no cut or empty
// file ever stands under it.
bool CopyNew(const QString& from, const QString& to) {
    const QByteArray target = QFile::encodeName(to), claim = ClaimOf(to);
    int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && StaleClaim(claim)) {
        ::unlink(claim.constData());
        fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0)
        throw EInOutError(QStringLiteral("A pasta de %1 não permite dar um nome a um arquivo num passo único (%2): o arquivo não "
                                         "é gravado onde dois programas poderiam gravar um o arquivo do outro. Use uma pasta em "
                                         "disco local, em NFS ou em compartilhamento com links.")
                              .arg(to, SystemError()));
    Reach(TClaimStep::Claimed);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(claim.constData());
        errno = error;
        FailRename(from, to);
    };
    QFile input(from);
    if (!input.open(QIODevice::ReadOnly)) fail(EIO);
    for (;;) {
        const QByteArray block = input.read(BlockSize);
        if (block.isEmpty()) break;
        for (qsizetype written = 0; written < block.size();) {
            const ssize_t n = ::write(fd, block.constData() + written, size_t(block.size() - written));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(errno);
            written += n;
        }
        Reach(TClaimStep::Copying);
    }
    if (input.error() != QFileDevice::NoError) fail(EIO);
    if (::fsync(fd) != 0) fail(errno);
    struct stat copy {};
    ::fstat(fd, &copy);
    ::close(fd);
    Reach(TClaimStep::Copied);
    struct stat status {};
    if (::lstat(target.constData(), &status) == 0) {
        ::unlink(claim.constData());
        return false;
    }
    if (::rename(claim.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(claim.constData());
        errno = error;
        FailRename(from, to);
    }
    Reach(TClaimStep::Named);
    // Another claimer's, had a stale claim been taken from a live one.
    if (::lstat(target.constData(), &status) != 0 || status.st_dev != copy.st_dev || status.st_ino != copy.st_ino) return false;
    return true;
}

}  // namespace

void SetClaimObserver(std::function<void(TClaimStep)> observer) { ClaimObserver = std::move(observer); }

bool NameTaken(const QString& path) {
    struct stat status {};
    const QByteArray claim = ClaimOf(path);
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ||
           (::lstat(claim.constData(), &status) == 0 && !StaleClaim(claim));
}

bool RenameNew(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (!LinkNew(source, target)) {
        if (errno == EEXIST) return false;
        if (errno != ENOTSUP) FailRename(from, to);
        if (!CopyNew(from, to)) return false;
    }
    try {
        SyncFolder(to);
    } catch (const EInOutError&) {
        // A name not kept is not given: the file keeps its first one alone.
        ::unlink(target.constData());
        throw;
    }
    Reach(TClaimStep::Synced);
    ::unlink(source.constData());
    return true;
}

void RequireFileOrNothing(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo %1: há com este nome um link, uma fila (FIFO), "
                                         "um dispositivo ou uma pasta; remova-o e tente novamente.").arg(path));
}

void RenameOverFile(const QString& from, const QString& to) {
    RequireFileOrNothing(to);
    // Whatever came to the name since is replaced as an entry, never
    // written through: rename() does not follow a link at its target.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) FailRename(from, to);
    SyncFolder(to);
}
