#pragma once
// Print files: text files with printer control codes, written to the
// folder the deployment names and sent unchanged to its dot-matrix printer.

#include <QString>

// The path of a print file in the deployment's print folder; raises
// EInOutError when no folder is set or it does not exist.
QString CaminhoArquivoImpressao(const QString& nome);

// Sends the file's bytes, unchanged, to the deployment's printer.
void EnviaArquivoImpressao(const QString& caminho);
