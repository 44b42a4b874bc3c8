#pragma once
// A statement text as the list of lines code builds it from.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// A statement as an error message names it: its first line, with the
// program mark a later line carries, so a long query does not flood the
// message.
inline QString StatementHeading(const QString& sql) {
    const QString text = sql.trimmed();
    const qsizetype end = text.indexOf(u'\n');
    if (end < 0) return text;
    QString heading = text.left(end).trimmed();
    static const QRegularExpression mark(QStringLiteral(R"(/\*\s*PRG\s*#[^*]*\*/)"), QRegularExpression::CaseInsensitiveOption);
    if (!mark.match(heading).hasMatch())
        if (const QRegularExpressionMatch m = mark.match(text); m.hasMatch()) heading += u' ' + m.captured();
    return heading + QStringLiteral(" ...");
}

// A name in double quotes, embedded double quotes doubled: a name pasted
// into a statement stays one name, whatever it holds.
inline QString QuotedName(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

class TSqlLines {
public:
    std::function<void()> OnChange;

    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_.at(i); }
    const QStringList& Lines() const { return lines_; }
    int IndexOf(const QString& line) const { return int(lines_.indexOf(line)); }
    QString Text() const { return lines_.join(u'\n'); }

    void Add(const char* line) { Add(QString::fromUtf8(line)); }
    void Add(const QString& line) { Change([&] { lines_.append(line); }); }
    void Insert(int i, const QString& line) { Change([&] { lines_.insert(i, line); }); }
    void Delete(int i) { Change([&] { lines_.removeAt(i); }); }
    void SetString(int i, const QString& line) { Change([&] { lines_[i] = line; }); }
    void Clear() { Change([&] { lines_.clear(); }); }
    void SetText(const QString& text) { Change([&] { lines_ = text.isEmpty() ? QStringList() : text.split(u'\n'); }); }
    void Assign(const QStringList& lines) { Change([&] { lines_ = lines; }); }

private:
    template <typename F>
    void Change(F&& f) {
        f();
        if (OnChange) OnChange();
    }
    QStringList lines_;
};
