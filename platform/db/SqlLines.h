#pragma once
// A statement text as the list of lines code builds it from.

#include <QString>
#include <QStringList>
#include <functional>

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
