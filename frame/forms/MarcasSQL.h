#pragma once
// The comments that mark the parts of a generated statement: the lines a
// dialog replaces, and the direction of a title-click ordering, so that
// the next click reverses it.

#include <QString>

inline const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
inline const QString OrdemAsc = QStringLiteral(" ASC /* ORDER ASC */");
inline const QString OrdemDesc = QStringLiteral(" DESC /* ORDER DESC */");
