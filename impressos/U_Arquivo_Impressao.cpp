#include "impressos/U_Arquivo_Impressao.h"

#include "frame/DeploymentSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/textprint/EscP.h"
#include "platform/textprint/RawPrinter.h"

#include <QDir>
#include <QFile>

QString CaminhoArquivoImpressao(const QString& nome) {
    const QString pasta = TDeploymentSettings::Load().PrintFolder;
    if (pasta.trimmed().isEmpty())
        throw EInOutError(QStringLiteral("Nenhuma pasta de arquivos de impressão foi definida: informe-a em "
                                         "TARVELO_PRINT_FOLDER ou em Folder da seção [Printer] de tarvelo.ini."));
    if (!QDir(pasta).exists())
        throw EInOutError(QStringLiteral("A pasta de arquivos de impressão \"%1\" não existe.").arg(pasta));
    return QDir(pasta).absoluteFilePath(nome);
}

void EnviaArquivoImpressao(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("O arquivo de impressão \"%1\" não pôde ser lido: %2").arg(caminho, arquivo.errorString()));
    SendRaw(TDeploymentSettings::Load().Printer, EscPDoArquivo(arquivo.readAll()));
}
