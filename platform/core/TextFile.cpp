#include "platform/core/TextFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Windows1252.h"

TTextFile::~TTextFile() {
    if (mode_ == Mode::Writing) file_.close();
}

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
    if (!file_.open(QIODevice::ReadOnly)) Fail(QStringLiteral("abrir"));
    content_ = file_.readAll();
    file_.close();
    position_ = 0;
    mode_ = Mode::Reading;
}

void TTextFile::Write(const QString& text) {
    RequireMode(Mode::Writing, "gravar");
    if (file_.write(ToWindows1252(text)) < 0) Fail(QStringLiteral("gravar"));
}

void TTextFile::WriteLn(const QString& line) { Write(line + QStringLiteral("\r\n")); }

QString TTextFile::ReadLn() {
    RequireMode(Mode::Reading, "ler");
    qsizetype end = position_;
    while (end < content_.size() && content_[end] != '\r' && content_[end] != '\n') ++end;
    const QString line = FromWindows1252(content_.mid(position_, end - position_));
    if (end < content_.size() && content_[end] == '\r') ++end;
    if (end < content_.size() && content_[end] == '\n') ++end;
    position_ = end;
    return line;
}

bool TTextFile::Eof() const {
    RequireMode(Mode::Reading, "ler");
    return position_ >= content_.size();
}

void TTextFile::Close() {
    const Mode mode = mode_;
    mode_ = Mode::Closed;
    content_.clear();
    if (mode != Mode::Writing) return;
    const bool flushed = file_.flush();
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
