#include "frame/forms/ListingColumns.h"

#include "platform/report/ReportColumns.h"

#include <QHeaderView>

namespace {

// Portrait to landscape widens the band by this much.
constexpr int GanhoPaisagem = 328;

TAlignment Alinhamento(Qt::Alignment a) {
    if (a & Qt::AlignRight) return TAlignment::taRightJustify;
    if (a & Qt::AlignHCenter) return TAlignment::taCenter;
    return TAlignment::taLeftJustify;
}

std::vector<TGridColumn> ColunasDeclaradas(const TDataGrid& Grade) {
    if (!Grade.Columns.empty()) return Grade.Columns;
    std::vector<TGridColumn> colunas;
    TDataSet* d = Grade.DataSet();
    for (int i = 0; d && d->Active() && i < d->FieldCount(); ++i) {
        TGridColumn c;
        c.FieldName = d->Fields(i).FieldName();
        c.Visible = d->Fields(i).Visible;
        colunas.push_back(c);
    }
    return colunas;
}

// The title's alignment in the grid's header; hidden columns have no section.
Qt::Alignment AlinhamentoDoTitulo(const TDataGrid& Grade, int secao) {
    const QVariant a = secao < 0 ? QVariant() : Grade.View()->model()->headerData(secao, Qt::Horizontal, Qt::TextAlignmentRole);
    return a.isValid() ? Qt::Alignment(a.toInt()) : Grade.View()->horizontalHeader()->defaultAlignment();
}

// The grid aligns numbers right and the rest left unless the column says.
Qt::Alignment AlinhamentoDaColuna(const TGridColumn& c, const TField& f) {
    if (c.Alignment) return c.Alignment;
    const bool numero = f.DataType() == TFieldType::ftInteger || f.DataType() == TFieldType::ftFloat;
    return numero ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

std::vector<TColunaGrade> ColunasDaGrade(const TDataGrid& Grade) {
    std::vector<TColunaGrade> colunas;
    TDataSet* d = Grade.DataSet();
    int secoes = 0;
    for (const TGridColumn& c : ColunasDeclaradas(Grade)) {
        const int secao = c.Visible ? secoes++ : -1;
        TField* f = d && d->Active() ? d->FindField(c.FieldName) : nullptr;
        if (!f) continue;
        const QString titulo = !c.Caption.isEmpty() ? c.Caption : !f->DisplayLabel.isEmpty() ? f->DisplayLabel : c.FieldName;
        const int largura = c.Width > 0 ? c.Width
                            : secao >= 0 ? Grade.View()->columnWidth(secao)
                                         : Grade.View()->horizontalHeader()->defaultSectionSize();
        colunas.push_back({titulo, c.FieldName, f, largura, c.Visible, Alinhamento(AlinhamentoDoTitulo(Grade, secao)),
                           Alinhamento(AlinhamentoDaColuna(c, *f))});
    }
    return colunas;
}

void AdicionaColuna(TQRBand& Cabecalho, TQRBand& Detalhe, const TRodapeListagem& Rodape, const TColunaGrade& Coluna,
                    TAlignment AlinhamentoTitulo, TAlignment AlinhamentoDado) {
    const TQRColumn colunaRelatorio{Coluna.Titulo, Coluna.Campo, Cabecalho.NextLeft(), Coluna.Largura, AlinhamentoDado};
    auto* titulo = AddColumnHeading(Cabecalho, colunaRelatorio, 0);
    titulo->Alignment = AlinhamentoTitulo;
    titulo->Font.setBold(true);
    titulo->Transparent = true;

    TQuickRep& relatorio = Detalhe.Report();
    auto* dado = AddColumnField(Detalhe, colunaRelatorio, relatorio.DataSet, 0);

    const int direita = dado->Left + dado->Width;
    if (Detalhe.Width() < direita && relatorio.Page.Orientation == TPrinterOrientation::poPortrait) {
        relatorio.Page.Orientation = TPrinterOrientation::poLandscape;
        for (TQRPrintable* texto : Rodape) texto->Left += GanhoPaisagem;
    }
    if (Detalhe.Width() < direita) {
        Cabecalho.FreePrintable(titulo);
        Detalhe.FreePrintable(dado);
    }
}
