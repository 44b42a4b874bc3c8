#pragma once
// Print files: text files with printer control codes, written to the
// folder the deployment names and sent to its dot-matrix printer as one
// job, in the letters it prints (see platform/textprint/EscP.h).

#include <QString>
#include <functional>

class TTextFile;

// The path of a print file in the deployment's print folder; raises
// EInOutError when no folder is set or it does not exist.
QString CaminhoArquivoImpressao(const QString& nome);

// Writes the print file of that name in the print folder: `escreve` gives
// the file its lines under a hidden name created new, and the finished file
// then takes the name, in place of an earlier print file. Anything else at
// the name (a link, a FIFO, a device) is refused before a line is written,
// and what a failed writing leaves is removed. Its path.
QString GravaArquivoImpressao(TTextFile& arquivo, const QString& nome, const std::function<void()>& escreve);

// Sends the file to the deployment's printer: its lines and codes as
// written, accented letters as their plain letters, then the printer's reset.
void EnviaArquivoImpressao(const QString& caminho);
