#pragma once
// What a job wrote, as the library reads it on either driver: numbers and
// dates as numbers, nulls as "-", so that the rows read on SQLite and on
// the server compare.

#include "platform/db/Query.h"

#include <QStringList>
#include <initializer_list>

// Each row of the statement as its values joined by "|".
inline QStringList LinhasDe(const QString& sql) {
    TQuery q(QStringLiteral("Data_Base"));
    q.SQL.Add(sql);
    q.Open();
    QStringList linhas;
    for (; !q.Eof(); q.Next()) {
        QStringList valores;
        for (int c = 0; c < q.FieldCount(); ++c) {
            TField& f = q.Fields(c);
            const bool texto = f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftBlob;
            valores << (f.IsNull() ? QStringLiteral("-") : texto ? f.AsString() : QString::number(f.AsFloat(), 'g', 15));
        }
        linhas << valores.join(u'|');
    }
    return linhas;
}

// Every row of the tables, each after its table's name.
inline QStringList LinhasGravadas(std::initializer_list<const char*> tabelas) {
    QStringList linhas;
    for (const char* tabela : tabelas)
        for (const QString& linha : LinhasDe(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(tabela))))
            linhas << QLatin1String(tabela) + u'|' + linha;
    return linhas;
}
