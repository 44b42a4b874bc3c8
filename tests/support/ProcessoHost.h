#pragma once
// tarvelo-host run as a command, as a user starts it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How it ended: its exit code (-1 when it did not end in time, -2 when it
// crashed) and what it wrote.
struct TSaida {
    int codigo = -1;
    QString out, err;
};

// `programa` with its arguments; past `espera` milliseconds it is taken as
// waiting for a user.
inline TSaida ExecutaHost(const QString& programa, const QStringList& argumentos, int espera,
                          const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment()) {
    QProcess host;
    host.setProcessEnvironment(ambiente);
    host.start(programa, argumentos);
    if (!host.waitForFinished(espera)) return {};
    if (host.exitStatus() == QProcess::CrashExit) return {-2, {}, {}};
    return {host.exitCode(), QString::fromLocal8Bit(host.readAllStandardOutput()), QString::fromLocal8Bit(host.readAllStandardError())};
}
