#pragma once
// The check of a selection criterion the user typed: it goes into the list's
// statement only when it is a condition built from the query's own fields
// (plain or in double quotes), the filter's value placeholders, number and
// quoted text literals, comparisons, AND, OR, NOT, parentheses, LIKE,
// BETWEEN, IN with a list of literals and IS [NOT] NULL. Anything else
// (a subquery, a semicolon, a comment, another table, a function) is
// refused with an Exception whose message names what was refused.

#include <QString>
#include <QStringList>

void VerificaCriterio(const QString& Criterio, const QStringList& Campos, const QStringList& Parametros);
