#include "frame/DeploymentSettings.h"

#include "platform/core/Exceptions.h"
#include "platform/textprint/RawPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

QString Setting(const QSettings& file, const char* variable, const char* key) {
    const QByteArray fromEnvironment = qgetenv(variable);
    return fromEnvironment.isEmpty() ? file.value(QLatin1String(key)).toString() : QString::fromUtf8(fromEnvironment);
}

}  // namespace

TDeploymentSettings TDeploymentSettings::Load() {
    const QSettings file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarvelo.ini")),
                         QSettings::IniFormat);
    return {Setting(file, "TARVELO_ROLE_PASSWORD", "Database/RolePassword"),
            Setting(file, "TARVELO_SERVER_NAME", "Database/ServerName"),
            Setting(file, "TARVELO_USER_NAME", "Database/UserName"), Setting(file, "TARVELO_PASSWORD", "Database/Password"),
            Setting(file, "TARVELO_PRINTER", "Printer/Name"), Setting(file, "TARVELO_PRINTER_WAIT", "Printer/Wait"),
            Setting(file, "TARVELO_PRINT_FOLDER", "Printer/Folder"),
            Setting(file, "TARVELO_REPORT_FOLDER", "Report/Folder")};
}

std::chrono::milliseconds TDeploymentSettings::PrinterWaitTime() const {
    if (PrinterWait.trimmed().isEmpty()) return EsperaImpressora;
    bool ok = false;
    const double segundos = QString(PrinterWait.trimmed()).replace(u',', u'.').toDouble(&ok);  // "2,5" or "2.5"
    if (!ok || segundos <= 0 || segundos > 3600)
        throw EInOutError(QStringLiteral("A espera da impressora \"%1\" não é um número de segundos entre 0 e 3600: corrija-a "
                                         "em TARVELO_PRINTER_WAIT ou em Wait da seção [Printer] de tarvelo.ini.")
                              .arg(PrinterWait));
    return std::chrono::milliseconds(qRound64(segundos * 1000));
}
