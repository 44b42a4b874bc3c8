#pragma once
// Every statement SQLite runs on a handle while one lives, in the order
// they run, as the connection receives them (the Oracle dialect's text).

#include <QString>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

class TComandosOuvidos {
public:
    explicit TComandosOuvidos(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, Ouve, this); }
    ~TComandosOuvidos() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    TComandosOuvidos(const TComandosOuvidos&) = delete;
    TComandosOuvidos& operator=(const TComandosOuvidos&) = delete;
    const QStringList& Vistos() const { return vistos_; }

private:
    static int Ouve(unsigned, void* eu, void* stmt, void*) {
        static_cast<TComandosOuvidos*>(eu)->vistos_ << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    sqlite3* db_;
    QStringList vistos_;
};

// The place in `comandos` of the first statement from `desde` on that
// holds every part, without regard to case; -1 for none.
inline qsizetype Primeiro(const QStringList& comandos, const QStringList& partes, qsizetype desde = 0) {
    for (qsizetype i = std::max<qsizetype>(desde, 0); i < comandos.size(); ++i)
        if (std::all_of(partes.begin(), partes.end(),
                        [&](const QString& parte) { return comandos[i].contains(parte, Qt::CaseInsensitive); }))
            return i;
    return -1;
}
