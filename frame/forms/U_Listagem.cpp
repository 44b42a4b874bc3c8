#include "frame/forms/U_Listagem.h"

#include "frame/forms/ListingColumns.h"

TF_Listagem::TF_Listagem() {
    Name = QStringLiteral("F_Listagem");
    ColumnHeaderBand1 = AddBand(TQRBandType::rbColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 18;
    ColumnHeaderBand1->Color = QColor(192, 192, 192);
    DetailBand1 = AddBand(TQRBandType::rbDetail, QStringLiteral("DetailBand1"));
    DetailBand1->Height = 14;
    DetailBand1->Font = QFont(QStringLiteral("Arial"));
    DetailBand1->Font.setPixelSize(12);

    QRBand2->Height = 49;
    QRImage1->Height = 41;
    QRShape1->Enabled = false;
    QRShape2->Enabled = false;
    QRBand4->Frame.DrawTop = true;
    QRLabel5->Left = 435;
    QRSysData1->Left = 496;
    QRLabel6->Left = 624;
    QRSysData2->Left = 676;
    QRSysData2->Width = 42;
    QRSysData2->AutoSize = false;
    QRSysData2->AlignToBand = false;
}

void TF_Listagem::CriaRelatorio(TDBGrid& Grid) {
    DataSet = Grid.DataSet();
    if (!DataSet) return;
    for (const TColunaGrade& coluna : ColunasDaGrade(Grid))
        if (coluna.Visivel)
            AdicionaColuna(*ColumnHeaderBand1, *DetailBand1, {QRLabel5, QRSysData1, QRLabel6, QRSysData2}, coluna,
                           coluna.AlinhamentoTitulo, coluna.AlinhamentoColuna);
}
