#include "frame/forms/U_Relatorio_Default5.h"

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    Name = QStringLiteral("F_Relatorio_Default5");
    ReportTitle = QStringLiteral("Visualização");
    PrintIfEmpty = true;
    BeforePrint = [this](TQuickRep& Sender, bool& PrintReport) { QuickRepBeforePrint(Sender, PrintReport); };

    QRBand2 = AddBand(TQRBandType::rbPageHeader, QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    QRBand2->BeforePrint = [this](TQRBand& Sender, bool& PrintBand) { QRBand2BeforePrint(Sender, PrintBand); };
    ShapeRodape = AdicionaRodape({.Altura = 33,
                                  .Linha = QStringLiteral("ShapeRodape"),
                                  .TopoLinha = 4,
                                  .TopoTextos = 8,
                                  .Produto = QStringLiteral(" TORVA - Sistemas Corporativos"),
                                  .Emissao = 388,
                                  .DataHora = 446,
                                  .Pagina = 624,
                                  .NumeroPagina = 672});

    QRLabel1 = NaBanda<TQRLabel>(*QRBand2, QStringLiteral("QRLabel1"), 0, 26);
    QRLabel1->Caption = QStringLiteral("Título do Relatório");
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = TAlignment::taRightJustify;
    QRLabel1->Font = QFont(QStringLiteral("Arial"), 14);

    QRImage1 = ImagemLogotipo(*QRBand2);

    QRShape2 = LinhaHorizontal(*QRBand2, QStringLiteral("QRShape2"), 49);
}

void TF_Relatorio_Default5::QuickRepBeforePrint(TQuickRep&, bool&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(TQRBand&, bool&) { CarregaLogotipo(); }
