#include "frame/DeploymentSettings.h"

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
            Setting(file, "TARVELO_PRINTER", "Printer/Name"), Setting(file, "TARVELO_PRINT_FOLDER", "Printer/Folder"),
            Setting(file, "TARVELO_REPORT_FOLDER", "Report/Folder")};
}
