#pragma once
// A listing of a data grid: one bold title and one field per visible
// column, aligned as the grid aligns them.

#include "frame/forms/U_Relatorio_Default.h"
#include "platform/ui/DataGrid.h"

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();

    TQRBand* ColumnHeaderBand1;
    TQRBand* DetailBand1;

    // Reads the grid's columns now; later changes to the grid do not reach
    // the report. A grid without a dataset leaves only the frame.
    void CriaRelatorio(TDBGrid& Grid);
};
