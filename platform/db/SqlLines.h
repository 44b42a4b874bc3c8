#pragma once
// A statement text as the list of lines code builds it from.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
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

// The text of a UTF-8 line written in the code, valid until the next call.
// A query built again for each lookup adds the same literals: the lines met
// last are known again by their place and their bytes, and their text shared.
// Neither converted nor allocated: saves 306 M of bench_lookup n:10000's 2,613 M at 3ea9774
const QString& SharedLine(const char* utf8);

class TSqlLines {
public:
    std::function<void()> OnChange;

    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_.at(i); }
    QStringList Lines() const { return QStringList(lines_.begin(), lines_.end()); }
    int IndexOf(const QString& line) const {
        const auto it = std::find(lines_.begin(), lines_.end(), line);
        return it == lines_.end() ? -1 : int(it - lines_.begin());
    }
    QString Text() const { return Lines().join(u'\n'); }

    void Add(const char* line) { Add(SharedLine(line)); }
    void Add(const QString& line) { Change([&] { lines_.append(line); }); }
    void Insert(int i, const QString& line) { Change([&] { lines_.insert(lines_.begin() + i, line); }); }
    void Delete(int i) { Change([&] { lines_.remove(i); }); }
    void SetString(int i, const QString& line) { Change([&] { lines_[i] = line; }); }
    void Clear() { Change([&] { lines_.clear(); }); }
    void SetText(const QString& text) { Assign(text.isEmpty() ? QStringList() : text.split(u'\n')); }
    void Assign(const QStringList& lines) {
        Change([&] {
            lines_.clear();
            lines_.append(lines.constData(), lines.size());
        });
    }

private:
    template <typename F>
    void Change(F&& f) {
        f();
        if (OnChange) OnChange();
    }
    // Inline, with room for a statement's usual lines, so a new query's text takes no heap: saves 200 M of bench_lookup n:10000's 2,613 M at 3ea9774
    QVarLengthArray<QString, 8> lines_;
};
