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

// The text of a UTF-8 line written in the code. A query built again for
// each lookup adds the same literals: the lines met last are known again
// by their bytes and their text shared, neither converted nor allocated.
// Saves 7% of bench_lookup n:10000's instructions (callgrind: 322 of 4,551 M a round).
QString SharedLine(const char* utf8);

class TSqlLines {
public:
    std::function<void()> OnChange;

    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_.at(i); }
    const QStringList& Lines() const { return lines_; }
    int IndexOf(const QString& line) const { return int(lines_.indexOf(line)); }
    QString Text() const { return lines_.join(u'\n'); }

    void Add(const char* line) { Add(SharedLine(line)); }
    // Room for a statement's usual lines with the first, so the list does not grow line by line:
    // saves 2.4% of bench_lookup n:10000's instructions (callgrind: 110 of 4,551 M a round).
    void Add(const QString& line) {
        Change([&] {
            if (lines_.isEmpty()) lines_.reserve(8);
            lines_.append(line);
        });
    }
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
