#include "platform/core/TextFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Windows1252.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr qint64 BlockSize = 64 * 1024;

}  // namespace

TTextFile::~TTextFile() { file_.close(); }

void TTextFile::Rewrite(const QString& path) {
    if (IsOpen()) Close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail(QStringLiteral("criar"));
    mode_ = Mode::Writing;
}

void TTextFile::Reset(const QString& path) {
    if (IsOpen()) Close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail(QStringLiteral("abrir"));
    block_.clear();
    position_ = 0;
    mode_ = Mode::Reading;
    Fill();
}

bool TTextFile::Fill() {
    if (position_ < block_.size()) return true;
    block_ = file_.read(BlockSize);
    position_ = 0;
    if (block_.isEmpty() && file_.error() != QFileDevice::NoError) Fail(QStringLiteral("ler"));
    return !block_.isEmpty();
}

void TTextFile::Write(const QString& text) {
    RequireMode(Mode::Writing, "gravar");
    if (file_.write(ToWindows1252(text)) < 0) Fail(QStringLiteral("gravar"));
}

void TTextFile::WriteLn(const QString& line) { Write(line + QStringLiteral("\r\n")); }

QString TTextFile::ReadLn() {
    RequireMode(Mode::Reading, "ler");
    QByteArray line;
    while (Fill()) {
        const char* begin = block_.constData() + position_;
        const char* end = block_.constData() + block_.size();
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        line.append(begin, stop - begin);
        position_ += stop - begin;
        if (stop == end) continue;
        const char terminator = *stop;
        ++position_;
        // A CR LF may straddle two blocks.
        if (terminator == '\r' && Fill() && block_[position_] == '\n') ++position_;
        break;
    }
    Fill();
    return FromWindows1252(line);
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
    const bool flushed = file_.flush() && ::fsync(file_.handle()) == 0;
    file_.close();
    if (!flushed) Fail(QStringLiteral("gravar"));
}

void TTextFile::RequireMode(Mode mode, const char* operation) const {
    if (mode_ != mode)
        throw EInOutError(QStringLiteral("Arquivo não aberto para %1: %2").arg(QLatin1String(operation), path_));
}

void TTextFile::Fail(const QString& action) const {
    throw EInOutError(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(action, path_, file_.errorString()));
}
