#pragma once
// The host's return form with its queries, made as the host makes it
// before it calls a return export: the result dataset opened on its
// placeholder row, the settle button disabled.

#include "host/U_Processar_Retorno.h"
#include "platform/db/Query.h"

#include <QStringList>

class THostProcessarRetorno {
public:
    THostProcessarRetorno();

    // The return file the user chose.
    void Escolhe(const QString& caminho) { Form.Edit2->SetText(caminho); }
    // The codes of Q_Retorno's current row with their meanings, as the
    // host lists them beside the row: "code description" each.
    QStringList Ocorrencias();

    TF_Processar_Retorno Form;

private:
    TQuery retorno_, localizaPagamento_, ocorrencia_;
    TUpdateSQL updRetorno_;  // no statements: the rows never reach the database
};
