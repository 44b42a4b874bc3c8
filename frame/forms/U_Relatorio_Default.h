#pragma once
// The frame of the library's printed reports: the company's logo and the
// title in the page header, the product line, the date and time of issue
// and the page number in the page footer.

#include "platform/report/QuickRep.h"

#include <QImage>
#include <functional>
#include <optional>
#include <type_traits>

// Where the reports take the company's logo from: LogotipoEmpresa unless
// replaced; an empty function restores it.
using TLogoSource = std::function<std::optional<QImage>()>;
void SetLogoSource(TLogoSource source);

// The logo into the image, once per image: the Tag marks it loaded before
// the attempt, so that a failed load is not retried. Every error is
// swallowed and leaves the image empty.
void CarregaLogotipoEm(TQRImage& Imagem);

// How the frames place their printables: the logo's image QRImage1 at the
// header's top left, holding a placeholder until the logo is loaded; a line
// across the portrait band unless given where it starts and its width; a
// printable at its place, a text given a width keeping it whatever it holds.
TQRImage* ImagemLogotipo(TQRBand& Banda);
TQRShape* LinhaHorizontal(TQRBand& Banda, const QString& Nome, int Top, int Left = 0, int Width = 718);
template <typename T>
T* NaBanda(TQRBand& Banda, const QString& Nome, int Left, int Top, int Width = 0) {
    auto* printable = Banda.AddPrintable<T>(Nome);
    printable->Left = Left;
    printable->Top = Top;
    if (Width > 0) {
        if constexpr (std::is_base_of_v<TQRCustomLabel, T>) printable->AutoSize = false;
        printable->Width = Width;
    }
    return printable;
}

// Where a frame puts the texts and the line of its page footer; the page
// number without a left goes against the band's right edge.
struct TLeiauteRodape {
    int Altura;
    QString Linha;  // the line's name
    int TopoLinha;
    int TopoTextos;
    QString Produto;
    int Emissao;
    int DataHora;
    int Pagina;
    std::optional<int> NumeroPagina;
};

// A frame's report with its page footer QRBand4: a line, the product line,
// the date and time of issue and the page number.
class TRelatorioComRodape : public TQuickRep {
public:
    TQRBand* QRBand4;
    TQRLabel* QRLabel4;
    TQRLabel* QRLabel5;
    TQRSysData* QRSysData1;
    TQRLabel* QRLabel6;
    TQRSysData* QRSysData2;

protected:
    // Adds the footer band laid out so; its line is returned.
    TQRShape* AdicionaRodape(const TLeiauteRodape& Leiaute);
};

class TF_Relatorio_Default : public TRelatorioComRodape {
public:
    TF_Relatorio_Default();

    TQRBand* QRBand2;
    TQRImage* QRImage1;
    TQRLabel* QRLabel1;
    TQRShape* QRShape1;
    TQRShape* QRShape2;

    void CarregaLogotipo() { CarregaLogotipoEm(*QRImage1); }
    void F_Relatorio_DefaultBeforePrint(TQuickRep& Sender, bool& PrintReport);
};
