#pragma once
// What a job wrote, as the library reads it on either driver: every row of
// the tables, numbers and dates as numbers, nulls as "-", so that the rows
// read on SQLite and on the server compare.

#include "platform/db/Query.h"

#include <QStringList>
#include <initializer_list>

inline QStringList LinhasGravadas(std::initializer_list<const char*> tabelas) {
    QStringList linhas;
    for (const char* tabela : tabelas) {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(tabela)));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QStringList valores{QLatin1String(tabela)};
            for (int c = 0; c < q.FieldCount(); ++c) {
                TField& f = q.Fields(c);
                const bool texto = f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftBlob;
                valores << (f.IsNull() ? QStringLiteral("-") : texto ? f.AsString() : QString::number(f.AsFloat(), 'g', 15));
            }
            linhas << valores.join(u'|');
        }
    }
    return linhas;
}
