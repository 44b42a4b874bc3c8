#pragma once
// Print files: text files with printer control codes, written to the
// folder the deployment names and sent to its dot-matrix printer as one
// job, in the letters it prints (see platform/textprint/EscP.h).

#include <QString>

// The path of a print file in the deployment's print folder; raises
// EInOutError when no folder is set or it does not exist.
QString CaminhoArquivoImpressao(const QString& nome);

// Sends the file to the deployment's printer: its lines and codes as
// written, accented letters as their plain letters, then the printer's reset.
void EnviaArquivoImpressao(const QString& caminho);
