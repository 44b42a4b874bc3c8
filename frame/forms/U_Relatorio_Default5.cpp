#include "frame/forms/U_Relatorio_Default5.h"

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    Name = QStringLiteral("F_Relatorio_Default5");
    ReportTitle = QStringLiteral("Visualização");
    PrintIfEmpty = true;
    BeforePrint = [this](TQuickRep& Sender, bool& PrintReport) { QuickRepBeforePrint(Sender, PrintReport); };

    QRBand2 = AddBand(TQRBandType::rbPageHeader, QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    QRBand2->BeforePrint = [this](TQRBand& Sender, bool& PrintBand) { QRBand2BeforePrint(Sender, PrintBand); };
    QRBand4 = AddBand(TQRBandType::rbPageFooter, QStringLiteral("QRBand4"));
    QRBand4->Height = 33;
    QRBand4->Font.setPointSize(8);  // the date and time fit in their 120 pixels

    QRLabel4 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel4"), 0, 8);
    QRLabel4->Caption = QStringLiteral(" TORVA - Sistemas Corporativos");
    QRLabel4->Font.setPointSize(10);
    QRLabel5 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel5"), 388, 8);
    QRLabel5->Caption = QStringLiteral("Emissão:");
    QRSysData1 = NaBanda<TQRSysData>(*QRBand4, QStringLiteral("QRSysData1"), 446, 8);
    QRSysData1->Data = TQRSysDataType::qrsDateTime;
    QRSysData1->AutoSize = false;
    QRSysData1->Width = 120;
    QRLabel6 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel6"), 624, 8);
    QRLabel6->Caption = QStringLiteral("Página:");
    QRSysData2 = NaBanda<TQRSysData>(*QRBand4, QStringLiteral("QRSysData2"), 672, 8);
    QRSysData2->Data = TQRSysDataType::qrsPageNumber;

    QRLabel1 = NaBanda<TQRLabel>(*QRBand2, QStringLiteral("QRLabel1"), 0, 26);
    QRLabel1->Caption = QStringLiteral("Título do Relatório");
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = TAlignment::taRightJustify;
    QRLabel1->Font = QFont(QStringLiteral("Arial"), 14);

    QRImage1 = ImagemLogotipo(*QRBand2);

    QRShape2 = LinhaHorizontal(*QRBand2, QStringLiteral("QRShape2"), 49);
    ShapeRodape = LinhaHorizontal(*QRBand4, QStringLiteral("ShapeRodape"), 4);
}

void TF_Relatorio_Default5::QuickRepBeforePrint(TQuickRep&, bool&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(TQRBand&, bool&) { CarregaLogotipo(); }
