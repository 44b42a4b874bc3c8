#pragma once
// A listing of a data grid or of the grid pack's views, on the frame of
// U_Relatorio_Default5: one bold title and one field per column, aligned
// by the field's type.

#include "frame/forms/U_Relatorio_Default5.h"
#include "platform/ui/DataGrid.h"

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    TQRBand* DetailBand1;
    TQRBand* ColumnHeaderBand1;

    // Each reads the columns now; later changes to the grid do not reach
    // the report. A grid without a dataset leaves only the frame.
    // Every column of the grid, numbers right-justified.
    void CriaRelatorio(TDBGrid& Grid);
    // Every column of the view, hidden ones too; texts, numbers and dates
    // right-justified.
    void CriaRelatorio(TcxGrid& cxGridTV);
    // The visible columns of the view, aligned as in the table view.
    void CriaRelatorio(TcxGridBanded& cxGridBDTV);

private:
    void Lista(const TDataGrid& Grade, bool Ocultas, TAlignment (*Alinhamento)(TFieldType));
};
