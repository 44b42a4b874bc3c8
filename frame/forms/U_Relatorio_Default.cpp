#include "frame/forms/U_Relatorio_Default.h"

#include "frame/U_RotinasBD.h"

#include <QPainter>

namespace {

TLogoSource& LogoSource() {
    static TLogoSource source = LogotipoEmpresa;
    return source;
}

QImage LogotipoProvisorio() {
    QImage image(146, 47, QImage::Format_RGB32);
    image.fill(QColor(224, 224, 224));
    QPainter p(&image);
    p.setPen(Qt::gray);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

}  // namespace

void SetLogoSource(TLogoSource source) { LogoSource() = source ? std::move(source) : LogotipoEmpresa; }

void CarregaLogotipoEm(TQRImage& Imagem) {
    if (!Imagem.Enabled || Imagem.Tag != 0) return;
    Imagem.Tag = 1;
    try {
        Imagem.Picture = LogoSource()().value_or(QImage());
    } catch (...) {
        Imagem.Picture = QImage();
    }
}

TQRImage* ImagemLogotipo(TQRBand& Banda) {
    auto* imagem = NaBanda<TQRImage>(Banda, QStringLiteral("QRImage1"), 2, 2);
    imagem->Width = 146;
    imagem->Height = 47;
    imagem->Stretch = true;
    imagem->Picture = LogotipoProvisorio();
    return imagem;
}

TQRShape* LinhaHorizontal(TQRBand& Banda, const QString& Nome, int Top, int Left, int Width) {
    auto* linha = NaBanda<TQRShape>(Banda, Nome, Left, Top, Width);
    linha->Shape = TQRShapeType::qrsHorLine;
    linha->Height = 1;
    return linha;
}

TQRShape* TRelatorioComRodape::AdicionaRodape(const TLeiauteRodape& Leiaute) {
    QRBand4 = AddBand(TQRBandType::rbPageFooter, QStringLiteral("QRBand4"));
    QRBand4->Height = Leiaute.Altura;
    QRBand4->Font.setPointSize(8);  // the date and time fit in their 120 pixels
    TQRShape* linha = LinhaHorizontal(*QRBand4, Leiaute.Linha, Leiaute.TopoLinha);
    const int top = Leiaute.TopoTextos;
    QRLabel4 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel4"), 0, top);
    QRLabel4->Caption = Leiaute.Produto;
    QRLabel4->Font.setPointSize(10);
    QRLabel5 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel5"), Leiaute.Emissao, top);
    QRLabel5->Caption = QStringLiteral("Emissão:");
    QRSysData1 = NaBanda<TQRSysData>(*QRBand4, QStringLiteral("QRSysData1"), Leiaute.DataHora, top, 120);
    QRSysData1->Data = TQRSysDataType::qrsDateTime;
    QRLabel6 = NaBanda<TQRLabel>(*QRBand4, QStringLiteral("QRLabel6"), Leiaute.Pagina, top);
    QRLabel6->Caption = QStringLiteral("Página:");
    QRSysData2 = NaBanda<TQRSysData>(*QRBand4, QStringLiteral("QRSysData2"), Leiaute.NumeroPagina.value_or(0), top);
    QRSysData2->Data = TQRSysDataType::qrsPageNumber;
    if (!Leiaute.NumeroPagina) {
        QRSysData2->AlignToBand = true;
        QRSysData2->Alignment = TAlignment::taRightJustify;
    }
    return linha;
}

TF_Relatorio_Default::TF_Relatorio_Default() {
    Name = QStringLiteral("F_Relatorio_Default");
    PrintIfEmpty = false;
    BeforePrint = [this](TQuickRep& Sender, bool& PrintReport) { F_Relatorio_DefaultBeforePrint(Sender, PrintReport); };

    QRBand2 = AddBand(TQRBandType::rbPageHeader, QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    QRShape2 = AdicionaRodape({.Altura = 34,
                               .Linha = QStringLiteral("QRShape2"),
                               .TopoLinha = 0,
                               .TopoTextos = 10,
                               .Produto = QStringLiteral("TORVA - Sistemas Corporativos"),
                               .Emissao = 425,
                               .DataHora = 484,
                               .Pagina = 632,
                               .NumeroPagina = std::nullopt});

    QRImage1 = ImagemLogotipo(*QRBand2);

    QRLabel1 = NaBanda<TQRLabel>(*QRBand2, QStringLiteral("QRLabel1"), 0, 20);
    QRLabel1->Caption = QStringLiteral("Título do Relatório");
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = TAlignment::taRightJustify;
    QRLabel1->Font = QFont(QStringLiteral("Tahoma"), 14);

    QRShape1 = LinhaHorizontal(*QRBand2, QStringLiteral("QRShape1"), 49);
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(TQuickRep&, bool&) { CarregaLogotipo(); }
