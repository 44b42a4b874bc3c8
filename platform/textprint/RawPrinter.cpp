#include "platform/textprint/RawPrinter.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QProcess>

namespace {

void Spooler(const QString& fila, const QByteArray& bytes) {
    QStringList argumentos;
    if (!fila.isEmpty()) argumentos << QStringLiteral("-d") << fila;
    argumentos << QStringLiteral("-o") << QStringLiteral("raw");
    QProcess lp;
    lp.start(QStringLiteral("lp"), argumentos);
    if (!lp.waitForStarted())
        throw EInOutError(QStringLiteral("O spooler de impressão (lp) não pôde ser iniciado: verifique se o CUPS está instalado."));
    lp.write(bytes);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw EInOutError(QStringLiteral("O spooler recusou a impressão na fila \"%1\": %2")
                              .arg(fila, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

void Dispositivo(const QString& caminho, const QByteArray& bytes) {
    QFile dispositivo(caminho);
    if (!dispositivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("A impressora \"%1\" não pôde ser aberta: %2").arg(caminho, dispositivo.errorString()));
    if (dispositivo.write(bytes) != bytes.size() || !dispositivo.flush())
        throw EInOutError(QStringLiteral("A impressora \"%1\" não aceitou a impressão: %2").arg(caminho, dispositivo.errorString()));
}

}  // namespace

void SendRaw(const QString& impressora, const QByteArray& bytes) {
    if (impressora.trimmed().isEmpty())
        throw EInOutError(QStringLiteral("Nenhuma impressora matricial foi definida: informe-a em TARVELO_PRINTER "
                                         "ou em Name da seção [Printer] de tarvelo.ini."));
    if (impressora.startsWith(QStringLiteral("lp:"))) return Spooler(impressora.mid(3), bytes);
    Dispositivo(impressora, bytes);
}
