#include "platform/report/ReportColumns.h"

TQRLabel* AddColumnHeading(TQRBand& band, const TQRColumn& column, int top, TQRHeadingFit fit, const QString& name) {
    TQRLabel* heading = nullptr;
    if (fit == TQRHeadingFit::Column) {
        heading = AddInColumn<TQRLabel>(band, column, top, name);
    } else {
        heading = band.AddPrintable<TQRLabel>(name);
        heading->Left = column.Left;
        heading->Top = top;
    }
    heading->Caption = column.Heading;
    return heading;
}

namespace {

template <typename T>
T* AddBound(TQRBand& band, const TQRColumn& column, TDataSet* dataSet, int top, const QString& name) {
    T* printable = AddInColumn<T>(band, column, top, name);
    printable->DataSet = dataSet;
    printable->DataField = column.DataField;
    printable->Mask = column.Mask;
    return printable;
}

}  // namespace

TQRDBText* AddColumnField(TQRBand& band, const TQRColumn& column, TDataSet* dataSet, int top, const QString& name) {
    return AddBound<TQRDBText>(band, column, dataSet, top, name);
}

TQRExpr* AddColumnSum(TQRBand& band, const TQRColumn& column, TDataSet* dataSet, int top, const QString& name) {
    return AddBound<TQRExpr>(band, column, dataSet, top, name);
}
