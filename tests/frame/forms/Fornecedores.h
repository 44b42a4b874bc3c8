#pragma once
// The suppliers the search dialogs are tried on: names with an apostrophe,
// a per cent sign, small letters and none at all; type "J" for the active.

#include "platform/db/Query.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

class FornecedoresTest : public HostDbTest {
protected:
    FornecedoresTest() {
        host->Exec(
            "INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA) VALUES"
            " (1, 'Alfa Comércio Ltda', 'J'), (2, 'Beta D''Ávila', 'F'), (3, 'Desconto 10%', 'J'),"
            " (4, 'Desconto 100', 'J'), (5, 'gama minúscula', 'F'), (6, NULL, 'J');");
    }

    // The suppliers' codes of the query's rows, in order.
    static QStringList Codigos(TQuery& query, const QString& campo = QStringLiteral("CODIGO_FORNECEDOR")) {
        QStringList codigos;
        for (int r = 1; query.Active() && r <= query.RecordCount(); ++r)
            codigos << query.PeekRow(r, [&] { return query.FieldByName(campo).AsString(); });
        return codigos;
    }

    ScriptedUi ui;
};
