#pragma once
// What the two listings share: a grid's columns as a listing reads them,
// and the step that adds one of them to the report.

#include "platform/report/QuickRep.h"
#include "platform/ui/DataGrid.h"

#include <array>
#include <vector>

struct TColunaGrade {
    QString Titulo;
    QString Campo;
    TField* Field;
    int Largura;
    bool Visivel;
    // As the grid shows them.
    TAlignment AlinhamentoTitulo;
    TAlignment AlinhamentoColuna;
};

// The grid's columns in their order, hidden ones too: its own, or one per
// field of its dataset. A column bound to no field of the dataset is left
// out, since the listing would have nothing to print in it. A width of 0
// is the grid's width of the column.
std::vector<TColunaGrade> ColunasDaGrade(const TDataGrid& Grade);

// The footer texts that move right when the page turns to landscape.
using TRodapeListagem = std::array<TQRPrintable*, 4>;

// One column of a listing: its bold title on the column header and its
// field on the detail, right of the columns already there. The first
// column that does not fit in portrait turns the page to landscape and
// moves the footer texts right; a column that still does not fit is left
// out, and the next one is tried in its place.
void AdicionaColuna(TQRBand& Cabecalho, TQRBand& Detalhe, const TRodapeListagem& Rodape, const TColunaGrade& Coluna,
                    TAlignment AlinhamentoTitulo, TAlignment AlinhamentoDado);
