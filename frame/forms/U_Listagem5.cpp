#include "frame/forms/U_Listagem5.h"

#include "frame/forms/ListingColumns.h"

namespace {

TAlignment AlinhamentoDBGrid(TFieldType Tipo) {
    const bool numero = Tipo == TFieldType::ftInteger || Tipo == TFieldType::ftFloat;
    return numero ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

TAlignment AlinhamentoCx(TFieldType Tipo) {
    const bool direita = Tipo == TFieldType::ftString || Tipo == TFieldType::ftInteger || Tipo == TFieldType::ftFloat ||
                         Tipo == TFieldType::ftDateTime;
    return direita ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

}  // namespace

TF_Listagem5::TF_Listagem5() {
    Name = QStringLiteral("F_Listagem5");
    DetailBand1 = AddBand(TQRBandType::rbDetail, QStringLiteral("DetailBand1"));
    DetailBand1->Height = 17;
    ColumnHeaderBand1 = AddBand(TQRBandType::rbColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 20;
    ColumnHeaderBand1->Color = QColor(192, 192, 192);

    QRBand2->Height = 66;
    QRLabel1->Top = 40;
    QRImage1->Height = 61;
    QRShape2->Enabled = false;
    ShapeRodape->Enabled = false;
    QRBand4->Frame.DrawTop = true;
    QRLabel5->Left = 393;
    QRSysData1->Left = 451;
    QRLabel6->Left = 624;
    QRSysData2->AlignToBand = true;
    QRSysData2->Alignment = TAlignment::taRightJustify;
}

void TF_Listagem5::CriaRelatorio(TDBGrid& Grid) { Lista(Grid, true, AlinhamentoDBGrid); }

void TF_Listagem5::CriaRelatorio(TcxGrid& cxGridTV) { Lista(cxGridTV, true, AlinhamentoCx); }

void TF_Listagem5::CriaRelatorio(TcxGridBanded& cxGridBDTV) { Lista(cxGridBDTV, false, AlinhamentoCx); }

void TF_Listagem5::Lista(const TDataGrid& Grade, bool Ocultas, TAlignment (*Alinhamento)(TFieldType)) {
    DataSet = Grade.DataSet();
    if (!DataSet) return;
    for (const TColunaGrade& coluna : ColunasDaGrade(Grade)) {
        if (!coluna.Visivel && !Ocultas) continue;
        const TAlignment alinhamento = Alinhamento(coluna.Field->DataType());
        AdicionaColuna(*ColumnHeaderBand1, *DetailBand1, {QRLabel5, QRSysData1, QRLabel6, QRSysData2}, coluna, alinhamento,
                       alinhamento);
    }
}
