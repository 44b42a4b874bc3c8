#pragma once
// What both duplicata printers share: a title's duplicata moves from
// generated ('G') to printed ('I'); a title in any other state keeps it.

#include <QList>

// All the titles' duplicatas or none, once the printer took them: a
// failure says that they were printed and not marked, with the reason.
void MarcaDuplicatasImpressas(const QList<double>& titulos);
