#include "impressos/U_Arquivo_Impressao.h"

#include "frame/DeploymentSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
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

QString GravaArquivoImpressao(TTextFile& arquivo, const QString& nome, const std::function<void()>& escreve) {
    const QString caminho = CaminhoArquivoImpressao(nome);
    RequireFileOrNothing(caminho);
    arquivo.RewriteNew(QFileInfo(caminho).absolutePath(), QLatin1Char('.') + nome + QLatin1Char('.'));
    try {
        escreve();
        arquivo.Close();
        RenameOverFile(arquivo.FileName(), caminho);
    } catch (...) {
        // The error in hand is the one to tell; closing what it left only tidies.
        try {
            arquivo.Close();
        } catch (const std::exception&) {
        }
        QFile::remove(arquivo.FileName());
        throw;
    }
    return caminho;
}

void EnviaArquivoImpressao(const QString& caminho) {
    TTextFile arquivo;
    arquivo.Reset(caminho);
    const TDeploymentSettings impressora = TDeploymentSettings::Load();
    SendRaw(impressora.Printer, EscPDoArquivo(arquivo.ReadAll()), impressora.PrinterWaitTime());
}
