#pragma once
// Columns of a band report: a heading over a field of the dataset, both
// from one left, so that a report states its columns as a table and each
// heading stands over its values, as do the sums under them.

#include "platform/report/QuickRep.h"

#include <utility>

struct TQRColumn {
    TQRColumn(QString heading, QString dataField, int left, int width,
              TAlignment alignment = TAlignment::taLeftJustify, QString mask = {})
        : Heading(std::move(heading)), DataField(std::move(dataField)), Left(left), Width(width), Alignment(alignment),
          Mask(std::move(mask)) {}

    QString Heading;  // empty: the column has none of its own
    QString DataField;
    int Left, Width;
    TAlignment Alignment;  // of the values
    QString Mask;          // of the values and their sums
};

// A printable in the column's box at the top: as wide as the column and
// aligned as its values.
template <typename T>
T* AddInColumn(TQRBand& band, const TQRColumn& column, int top, const QString& name = {}) {
    T* printable = band.AddPrintable<T>(name);
    printable->Left = column.Left;
    printable->Top = top;
    printable->AutoSize = false;
    printable->Width = column.Width;
    printable->Alignment = column.Alignment;
    return printable;
}

// How a heading takes its room: the column's box, or its text's width from
// the column's left, reaching over the columns right of it when longer.
enum class TQRHeadingFit { Column, Text };

TQRLabel* AddColumnHeading(TQRBand& band, const TQRColumn& column, int top, TQRHeadingFit fit = TQRHeadingFit::Column,
                           const QString& name = {});
TQRDBText* AddColumnField(TQRBand& band, const TQRColumn& column, TDataSet* dataSet, int top, const QString& name = {});
// The column's field summed over the rows the report walks.
TQRExpr* AddColumnSum(TQRBand& band, const TQRColumn& column, TDataSet* dataSet, int top, const QString& name = {});
