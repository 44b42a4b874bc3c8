#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "platform/report/ReportColumns.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Fonts.h"
#include "support/Captions.h"
#include "support/HostDb.h"
#include "support/Mnemonics.h"
#include "support/ScriptedUi.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

class ReportTest : public HostDbTest {
protected:
    ReportTest() {
        SetClock([] { return EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 0, 0); });
        host->Exec(
            "CREATE TABLE TORVA.ITEM (ID NUMBER(5), GRUPO VARCHAR2(10), NOME VARCHAR2(200), VALOR NUMBER(12,2));"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100)"
            " INSERT INTO TORVA.ITEM SELECT I, 'G' || ((I - 1) / 40), 'item ' || I, I * 1000.5 FROM N;");
        items = Query({"SELECT ID, GRUPO, NOME, VALOR FROM TORVA.ITEM WHERE ID <= :ULTIMO ORDER BY ID"});
        Rows(100);
        report.DataSet = items.get();
    }
    ~ReportTest() override {
        SetClock({});
        SetReportPreviewer({});
    }

    void Rows(int last) {
        items->Close();
        items->ParamByName("ULTIMO").SetAsInteger(last);
        items->Open();
    }

    static TQRLabel* Label(TQRBand* band, const QString& caption, int left = 0, int top = 0) {
        auto* l = band->AddPrintable<TQRLabel>();
        l->Caption = caption;
        l->Left = left;
        l->Top = top;
        return l;
    }

    TQRDBText* Field(TQRBand* band, const QString& field, int left = 0) {
        auto* t = band->AddPrintable<TQRDBText>();
        t->DataSet = items.get();
        t->DataField = field;
        t->Left = left;
        return t;
    }

    // Page header, title, column header, detail (ID, NOME, VALOR),
    // summary and page footer with the page number.
    void Listing() {
        Label(report.AddBand(TQRBandType::rbPageHeader, "Cabecalho"), "Cabeçalho");
        Label(report.AddBand(TQRBandType::rbTitle, "Titulo"), "Título");
        Label(report.AddBand(TQRBandType::rbColumnHeader, "Colunas"), "Código");
        detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
        detail->Height = 20;
        Field(detail, "ID");
        Field(detail, "NOME", 100);
        Field(detail, "VALOR", 300)->Mask = "#,##0.00";
        Label(report.AddBand(TQRBandType::rbSummary, "Resumo"), "Fim");
        footer = report.AddBand(TQRBandType::rbPageFooter, "Rodape");
        footer->Height = 30;
        Label(footer, "Página:");
        auto* number = footer->AddPrintable<TQRSysData>();
        number->Data = TQRSysDataType::qrsPageNumber;
        number->Left = 100;
        auto* issued = footer->AddPrintable<TQRSysData>();
        issued->Left = 200;
    }

    QStringList PageLines(int page) const { return report.Text().split("\n\f\n").at(page).split('\n'); }

    // Tops of the page's texts that read exactly so.
    static std::vector<qreal> TopsOf(const TReportPage& page, const QString& text) {
        std::vector<qreal> tops;
        for (const TPageItem& item : page.Items)
            if (const auto* t = std::get_if<TPageText>(&item); t && t->Text == text) tops.push_back(t->Rect.top());
        return tops;
    }

    std::unique_ptr<TQuery> items;
    TQuickRep report;
    TQRBand* detail = nullptr;
    TQRBand* footer = nullptr;
};

TEST_F(ReportTest, PagesCarryHeaderAndFooterWithTheirNumbersTheTitleFirstAndTheSummaryLast) {
    Listing();
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 3);

    QStringList rows;
    for (int p = 0; p < 3; ++p) {
        const QStringList lines = PageLines(p);
        EXPECT_EQ(lines.first(), "Cabeçalho") << p;
        EXPECT_EQ(lines.last(), QString("Página:\t%1\t15/03/2024 10:30:00").arg(p + 1));
        EXPECT_EQ(lines.contains("Título"), p == 0);
        EXPECT_EQ(lines.contains("Fim"), p == 2);
        EXPECT_EQ(lines.at(p == 0 ? 2 : 1), "Código");
        for (const QString& line : lines)
            if (line.startsWith("item") || line.contains("\titem")) rows << line;
        const qreal footerTop = TopsOf(report.Pages()[size_t(p)], "Página:").at(0);
        EXPECT_NEAR(footerTop, 1122 - 10 * 96 / 25.4 - 30, 0.01);
        for (int id = 1; id <= 100; ++id)
            for (qreal top : TopsOf(report.Pages()[size_t(p)], QString("item %1").arg(id))) EXPECT_LE(top + 20, footerTop);
    }
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first(), "1\titem 1\t1.000,50");
    EXPECT_EQ(rows.last(), "100\titem 100\t100.050,00");
    EXPECT_EQ(PageLines(2).mid(PageLines(2).size() - 3, 2), QStringList({"100\titem 100\t100.050,00", "Fim"}));
}

TEST_F(ReportTest, GroupHeadersAndFootersPrintWhereTheValueChanges) {
    items = Query({"SELECT ID, DECODE(ID, 1, 'A', 2, 'A', 3, 'B', 'C') GRUPO FROM TORVA.ITEM WHERE ID <= 5 ORDER BY ID"});
    items->Open();
    report.DataSet = items.get();
    TQRGroup* group = report.AddGroup("Grupo");
    group->Expression = "GRUPO";
    Field(group, "GRUPO");
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    Field(detail, "ID", 20);
    group->FooterBand = report.AddBand(TQRBandType::rbGroupFooter, "FimGrupo");
    Label(group->FooterBand, "fim");
    Field(group->FooterBand, "GRUPO", 40);
    Label(report.AddBand(TQRBandType::rbSummary, "Resumo"), "total");

    report.Prepare();
    EXPECT_EQ(report.Text().split('\n'),
              QStringList({"A", "1", "2", "fim\tA", "B", "3", "fim\tB", "C", "4", "5", "fim\tC", "total"}));
}

TEST_F(ReportTest, ASubReportRunsOnAcrossPagesAndItsSumsCountTheirOwnRowsAndEveryRun) {
    auto grupos = Query({"SELECT DISTINCT GRUPO FROM TORVA.ITEM ORDER BY GRUPO"});
    auto doGrupo = Query({"SELECT ID, VALOR FROM TORVA.ITEM WHERE GRUPO = :GRUPO ORDER BY ID"});
    report.DataSet = grupos.get();
    auto soma = [](TQRBand* band, TDataSet* dados, int left) {
        auto* s = band->AddPrintable<TQRExpr>();
        s->DataSet = dados;
        s->DataField = "VALOR";
        s->Mask = "#,##0.00";
        s->Left = left;
    };
    Label(report.AddBand(TQRBandType::rbPageHeader, "Cabecalho"), "Cabeçalho");
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    auto* grupo = detail->AddPrintable<TQRDBText>();
    grupo->DataSet = grupos.get();
    grupo->DataField = "GRUPO";
    detail->BeforePrint = [&](TQRBand&, bool&) {
        doGrupo->Close();
        doGrupo->ParamByName("GRUPO").SetAsString(grupos->FieldByName("GRUPO").AsString());
        doGrupo->Open();
    };
    TQRSubReport* itens = detail->AddSubReport("Itens");
    itens->DataSet = doGrupo.get();
    Label(itens->AddBand(TQRBandType::rbTitle, "ItensTitulo"), "Itens");
    TQRBand* linha = itens->AddBand(TQRBandType::rbDetail, "ItensDetalhe");
    linha->Height = 20;
    for (const char* campo : {"ID", "VALOR"}) {
        auto* t = linha->AddPrintable<TQRDBText>();
        t->DataSet = doGrupo.get();
        t->DataField = campo;
    }
    TQRBand* subtotal = itens->AddBand(TQRBandType::rbSummary, "ItensResumo");
    Label(subtotal, "subtotal");
    soma(subtotal, doGrupo.get(), 100);
    TQRBand* resumo = report.AddBand(TQRBandType::rbSummary, "Resumo");
    Label(resumo, "total");
    soma(resumo, doGrupo.get(), 100);
    footer = report.AddBand(TQRBandType::rbPageFooter, "Rodape");
    footer->Height = 30;
    Label(footer, "Rodapé");

    report.Prepare();
    ASSERT_EQ(report.PageCount(), 3);
    QStringList ids, sums;
    for (int p = 0; p < report.PageCount(); ++p) {
        const QStringList lines = PageLines(p);
        EXPECT_EQ(lines.first(), "Cabeçalho") << p;
        EXPECT_EQ(lines.last(), "Rodapé") << p;
        const qreal footerTop = TopsOf(report.Pages()[size_t(p)], "Rodapé").at(0);
        for (const QString& line : lines) {
            const QString first = line.section('\t', 0, 0);
            if (first.toInt() > 0) {
                ids << first;
                EXPECT_LE(TopsOf(report.Pages()[size_t(p)], first).back() + 20, footerTop) << qPrintable(line);
            }
            if (first == "subtotal" || first == "total") sums << line;
        }
    }
    QStringList expected;
    for (int id = 1; id <= 100; ++id) expected << QString::number(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(sums, QStringList({"subtotal\t820.410,00", "subtotal\t2.421.210,00", "subtotal\t1.810.905,00",
                                 "total\t5.052.525,00"}));
    EXPECT_EQ(report.Text().count("Itens"), 3);
}

TEST_F(ReportTest, AKeptTogetherGroupStartsTheNextPageUnlessNoPageHoldsIt) {
    // 5 rows of A, 45 of B: in rows of 20 px B takes 940 px of the page's
    // 1046, in rows of 24 px 1120.
    items = Query({"SELECT ID, DECODE(SIGN(ID - 5), 1, 'B', 'A') GRUPO, VALOR FROM TORVA.ITEM WHERE ID <= 50 ORDER BY ID"});
    items->Open();
    report.DataSet = items.get();
    TQRGroup* group = report.AddGroup("Grupo");
    group->Expression = "GRUPO";
    group->KeepTogether = true;
    group->Height = 20;
    Field(group, "GRUPO");
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    Field(detail, "ID", 20);
    group->FooterBand = report.AddBand(TQRBandType::rbGroupFooter, "FimGrupo");
    group->FooterBand->Height = 20;
    Label(group->FooterBand, "fim");
    auto* subtotal = group->FooterBand->AddPrintable<TQRExpr>();
    subtotal->DataSet = items.get();
    subtotal->DataField = "VALOR";
    subtotal->Mask = "#,##0.00";
    subtotal->ResetAfterPrint = true;
    subtotal->Left = 100;

    struct Case {
        int rowHeight;
        QString endOfPage1, startOfPage2;
    };
    const Case cases[] = {
        {20, "fim\t15.007,50", "B"},
        {24, "41", "42"},
    };
    for (const Case& c : cases) {
        detail->Height = c.rowHeight;
        report.Prepare();
        ASSERT_EQ(report.PageCount(), 2) << c.rowHeight;
        EXPECT_EQ(PageLines(0).first(), "A");
        EXPECT_EQ(PageLines(0).last(), c.endOfPage1) << c.rowHeight;
        EXPECT_EQ(PageLines(1).first(), c.startOfPage2) << c.rowHeight;
        EXPECT_EQ(PageLines(1).last(), "fim\t1.260.630,00") << c.rowHeight;
    }
}

TEST_F(ReportTest, AStretchingFieldWrapsAtWordsAndGrowsItsDetail) {
    host->Exec("UPDATE TORVA.ITEM SET NOME = 'uma observação longa que não cabe numa linha só' WHERE ID = 2");
    Rows(3);
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    detail->Height = 20;
    Field(detail, "ID");
    TQRDBText* nome = Field(detail, "NOME", 100);
    nome->Width = 120;
    nome->AutoStretch = true;

    report.Prepare();
    const TReportPage& page = report.Pages()[0];
    const qreal top2 = TopsOf(page, "2").at(0), top3 = TopsOf(page, "3").at(0);
    EXPECT_EQ(top2 - TopsOf(page, "1").at(0), 20);
    EXPECT_GT(top3 - top2, 40);
    for (const TPageItem& item : page.Items) {
        const auto* t = std::get_if<TPageText>(&item);
        if (!t || !t->Text.startsWith("uma")) continue;
        EXPECT_GE(t->Text.count('\n'), 2);
        EXPECT_EQ(t->Rect.top() + t->Rect.height(), top3);
        EXPECT_EQ(QString(t->Text).replace('\n', ' '), "uma observação longa que não cabe numa linha só");
    }
}

// A wrapped text paints in the height the layout measured for it, at every
// resolution: in a box just as high it looks as in a box twice as high.
// Whatever fonts the machine has, the families the layouts name are drawn
// in the library's own faces, of every style, and measure alike: the
// widths and line heights a layout was made for, on every machine.
TEST(ReportFonts, TheFamiliesTheLayoutsNameAreTheLibrarysOwnFaces) {
    const struct {
        const char* pedida;
        const char* desenhada;
        qreal largura, altura;  // of "Morvent Indústria" at 10 points, at 96 dpi
    } casos[] = {
        {"Arial", "Liberation Sans", 100.328125, 14.9375},
        {"Courier New", "Liberation Mono", 132.546875, 14.734375},
        {"Times New Roman", "Liberation Serif", 94.1875, 14.9375},
        {"Tahoma", "DejaVu Sans", 114.9375, 15.125},
    };
    for (const auto& c : casos) {
        for (const bool negrito : {false, true})
            for (const bool italico : {false, true}) {
                QFont pedida(QString::fromLatin1(c.pedida), 10);
                pedida.setBold(negrito);
                pedida.setItalic(italico);
                const QFontInfo desenhada(LibraryFont(pedida));
                EXPECT_EQ(desenhada.family(), QString::fromLatin1(c.desenhada)) << c.pedida;
                EXPECT_EQ(desenhada.bold(), negrito) << c.pedida;
            }
        const QFont fonte(QString::fromLatin1(c.pedida), 10);
        EXPECT_DOUBLE_EQ(TextWidth(QStringLiteral("Morvent Indústria"), fonte), c.largura) << c.pedida;
        EXPECT_DOUBLE_EQ(LineHeight(fonte), c.altura) << c.pedida;
    }
}

TEST(ReportPaint, AWrappedTextPaintsWholeInTheHeightMeasuredForIt) {
    QFont fonte(QStringLiteral("Arial"), 10);
    const QStringList linhas = WrapText(QStringLiteral("por outra modalidade gjpqy, e o segmento I (OCT identificada) só tem as 9"
                                                       " colunas gjpqy para ele: pague o item por outra modalidade gjpqy"),
                                        fonte, 150);
    ASSERT_GE(linhas.size(), 3);
    const auto pintada = [&](qreal altura, int dpi) {
        const TReportPage pagina{QSizeF(200, 200),
                                 {TPageText{QRectF(10, 10, 150, altura), linhas.join(u'\n'), fonte, Qt::AlignLeft}}};
        QImage imagem(QSize(200, 200) * dpi / 96, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter painter(&imagem);
        PaintPage(painter, pagina, dpi / 96.0);
        return imagem;
    };
    const qreal medida = std::ceil(linhas.size() * LineHeight(fonte));
    for (const int dpi : {96, 300}) EXPECT_TRUE(pintada(medida, dpi) == pintada(2 * medida, dpi)) << dpi << " dpi";
}

TEST_F(ReportTest, AnEmptyDatasetPrintsOnlyWhenAsked) {
    Listing();
    Rows(0);
    report.PrintIfEmpty = false;
    report.Prepare();
    EXPECT_EQ(report.PageCount(), 0);
    EXPECT_EQ(report.Text(), "");

    report.PrintIfEmpty = true;
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_EQ(PageLines(0), QStringList({"Cabeçalho", "Título", "Código", "Fim", "Página:\t1\t15/03/2024 10:30:00"}));
}

TEST_F(ReportTest, BeforePrintSuppressesABandOrTheWholeReport) {
    Rows(6);
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    Field(detail, "ID");
    int asked = 0;
    detail->BeforePrint = [&](TQRBand& band, bool& print) {
        EXPECT_EQ(&band, detail);
        ++asked;
        print = items->FieldByName("ID").AsInteger() % 2 == 0;
    };
    report.Prepare();
    EXPECT_EQ(report.Text(), "2\n4\n6");
    EXPECT_EQ(asked, 6);

    report.BeforePrint = [&](TQuickRep& sender, bool& print) {
        EXPECT_EQ(&sender, &report);
        print = false;
    };
    report.Prepare();
    EXPECT_EQ(report.PageCount(), 0);
    EXPECT_EQ(asked, 6);
}

TEST_F(ReportTest, TheWalkLeavesTheDatasetWhereItWasAndItsControlsQuiet) {
    Listing();
    items->SetRecNo(42);
    int scrolls = 0;
    items->AddObserver([&](TDataEvent e) { scrolls += e == TDataEvent::Scroll; });
    report.Prepare();
    EXPECT_EQ(items->RecNo(), 42);
    EXPECT_EQ(scrolls, 0);
}

TEST_F(ReportTest, TextReadsTopToBottomThenLeftToRight) {
    report.DataSet = nullptr;
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    Label(detail, "C", 10, 20);
    Label(detail, "B", 300, 0);
    Label(detail, "A", 10, 0);
    report.Prepare();
    EXPECT_EQ(report.Text(), "A\tB\nC");
}

TEST_F(ReportTest, TheBandsTakeThePrintableWidthOfThePage) {
    struct Case {
        TPrinterOrientation orientation;
        double margin;
        int width;
        QSizeF paper;
    };
    const Case cases[] = {
        {TPrinterOrientation::poPortrait, 10, 718, {793, 1122}},
        {TPrinterOrientation::poLandscape, 10, 1046, {1122, 793}},
        {TPrinterOrientation::poPortrait, 20, 642, {793, 1122}},
    };
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    for (const Case& c : cases) {
        report.Page.Orientation = c.orientation;
        report.Page.LeftMargin = report.Page.RightMargin = c.margin;
        EXPECT_EQ(detail->Width(), c.width);
        EXPECT_EQ(report.PaperSize(), c.paper);
    }
}

TEST_F(ReportTest, NewPrintablesLineUpAfterTheRightmostOne) {
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    auto* a = detail->AddPrintable<TQRLabel>("A");
    a->Width = 100;
    auto* b = detail->AddPrintable<TQRDBText>("B");
    EXPECT_EQ(a->Left, 1);
    EXPECT_EQ(b->Left, 111);
    EXPECT_EQ(b->Name, "B");
    EXPECT_EQ(detail->RightEdge(), 111 + b->Width);
    detail->FreePrintable(b);
    EXPECT_EQ(detail->Printables().size(), 1u);
    EXPECT_EQ(detail->AddPrintable<TQRShape>()->Left, 111);
}

// A heading sized to its text reaches past its column instead of being cut;
// an amount column's heading, values and sum end at the column's right.
TEST_F(ReportTest, AColumnsHeadingValuesAndSumShareItsBox) {
    Rows(3);
    const TQRColumn nome("Nome do item por extenso", "NOME", 10, 60);
    const TQRColumn valor("Valor", "VALOR", 200, 120, TAlignment::taRightJustify, "#,##0.00");
    TQRBand* colunas = report.AddBand(TQRBandType::rbColumnHeader, "Colunas");
    detail = report.AddBand(TQRBandType::rbDetail, "Detalhe");
    TQRBand* resumo = report.AddBand(TQRBandType::rbSummary, "Resumo");
    AddColumnHeading(*colunas, nome, 0, TQRHeadingFit::Text);
    AddColumnHeading(*colunas, valor, 0);
    for (const TQRColumn* c : {&nome, &valor}) AddColumnField(*detail, *c, items.get(), 0);
    AddColumnSum(*resumo, valor, items.get(), 0);
    report.Prepare();

    auto box = [&](const QString& text) {
        for (const TPageItem& item : report.Pages().at(0).Items)
            if (const auto* t = std::get_if<TPageText>(&item); t && t->Text == text) return t->Rect;
        ADD_FAILURE() << text.toStdString();
        return QRectF();
    };
    const QRectF titulo = box(nome.Heading);
    EXPECT_EQ(box("item 1").left(), titulo.left());
    EXPECT_GT(titulo.width(), nome.Width);
    const qreal direita = box(valor.Heading).right();
    for (const char* texto : {"1.000,50", "3.001,50", "6.003,00"}) EXPECT_EQ(box(texto).right(), direita) << texto;
    EXPECT_EQ(direita - titulo.left(), valor.Left + valor.Width - nome.Left);
}

TEST_F(ReportTest, PagesExportToPdfAndRenderToPng) {
    Listing();
    report.Bands()[2]->Color = QColor(192, 192, 192);  // the column header
    report.Prepare();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("relatorio.pdf");
    report.ExportPdf(pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page\\b")), 3);
    EXPECT_THROW(report.ExportPdf(dir.filePath("nada/relatorio.pdf")), EInOutError);

    const QImage page = report.RenderPage(0, 96);
    EXPECT_EQ(page.size(), QSize(793, 1122));
    const QString png = TestImagePath("pagina1.png");
    ASSERT_TRUE(page.save(png));
    const QImage back(png);
    EXPECT_EQ(back.pixelColor(700, 130), QColor(192, 192, 192));  // right of "Código"
    EXPECT_EQ(back.pixelColor(700, 500), QColor(Qt::white));
    EXPECT_EQ(report.RenderPage(0, 192).size(), QSize(1586, 2244));
}

TEST_F(ReportTest, WithoutAScreenAPreviewIsKeptAsPdfInTheReportFolderBesideTheEarlierOnes) {
    Listing();
    report.Name = "F_Listagem";
    report.Prepare();
    QTemporaryDir dir;
    EXPECT_EQ(PreviewUnattended(report, ""), "");
    EXPECT_EQ(PreviewUnattended(report, dir.path()), dir.filePath("F_Listagem.pdf"));
    EXPECT_EQ(PreviewUnattended(report, dir.path()), dir.filePath("F_Listagem-2.pdf"));
    QFile pdf(dir.filePath("F_Listagem-2.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page\\b")), 3);
    EXPECT_THROW(PreviewUnattended(report, dir.filePath("nada")), EInOutError);

    Rows(0);
    report.PrintIfEmpty = false;
    report.Prepare();
    EXPECT_EQ(PreviewUnattended(report, dir.path()), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ReportTest, ThePreviewerAndThePrinterDialogDecideWhatIsShownAndPrinted) {
    Listing();
    ScriptedUi ui;
    int previewed = 0;
    SetReportPreviewer([&](TQuickRep& r) {
        EXPECT_EQ(&r, &report);
        EXPECT_EQ(r.PageCount(), 3);
        ++previewed;
    });
    report.Preview();
    EXPECT_EQ(previewed, 1);

    ui.Script().AnswerText("");  // the printer dialog cancelled
    report.Print();
    EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].kind, TDialogRecord::Kind::PrintSetup);

    Rows(0);
    report.PrintIfEmpty = false;
    report.Print();
    EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
}

TEST_F(ReportTest, TheViewerPagesThroughTheReportAndZooms) {
    Listing();
    report.Prepare();
    TReportViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    QStringList seen;
    viewer.OnPageChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &viewer);
        seen << QString::number(viewer.AbsolutePageNo());
    };
    viewer.OnStatusChange = [&](QObject*) { seen << viewer.Status(); };
    viewer.SetReport(&report);
    viewer.NextPage();
    viewer.LastPage();
    viewer.NextPage();
    viewer.GotoPage(0);
    viewer.PriorPage();
    EXPECT_EQ(seen, QStringList({"1", "Página 1 de 3", "2", "Página 2 de 3", "3", "Página 3 de 3", "1",
                                 "Página 1 de 3"}));

    viewer.SetZoomPercentage(150);
    EXPECT_EQ(viewer.ZoomSetting(), TZoomSetting::zsPercentage);
    EXPECT_DOUBLE_EQ(viewer.Scale(), 1.5);
    EXPECT_EQ(viewer.widget()->width(), qRound(793 * 1.5) + 60);
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
    viewer.NextPage();
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
    EXPECT_GT(viewer.horizontalScrollBar()->maximum(), 0);

    viewer.SetZoomSetting(TZoomSetting::zsWholePage);
    EXPECT_LE(viewer.widget()->height(), viewer.viewport()->height());
    viewer.SetZoomSetting(TZoomSetting::zsPageWidth);
    EXPECT_LE(viewer.widget()->width(), viewer.viewport()->width());
    EXPECT_GT(viewer.widget()->width(), viewer.viewport()->width() - 30);
}

// The preview as the clerk meets it: the screen's size, the page at the
// window's width, a zoom and a key for every button; its picture to look at.
TEST_F(ReportTest, ThePreviewOpensAtTheScreensSizeWithAZoomAndAKeyForEachButton) {
    Listing();
    report.Prepare();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = true;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window->size(), window->screen()->availableGeometry().size());
        auto* viewer = window->findChild<TReportViewer*>();
        auto* zoom = window->findChild<QComboBox*>();
        ASSERT_TRUE(viewer && zoom);
        EXPECT_EQ(viewer->ZoomSetting(), TZoomSetting::zsPageWidth);
        EXPECT_GT(viewer->widget()->width(), viewer->viewport()->width() - 30);
        EXPECT_EQ(zoom->count(), 3);
        const std::pair<int, TZoomSetting> zooms[] = {
            {1, TZoomSetting::zsWholePage}, {2, TZoomSetting::zsPercentage}, {0, TZoomSetting::zsPageWidth}};
        for (const auto& [item, setting] : zooms) {
            zoom->setCurrentIndex(item);
            zoom->activated(item);
            EXPECT_EQ(viewer->ZoomSetting(), setting) << zoom->itemText(item).toStdString();
        }
        zoom->activated(2);
        EXPECT_DOUBLE_EQ(viewer->Scale(), 1.0);
        zoom->activated(0);
        QStringList keys;
        for (const QToolButton* b : window->findChildren<QToolButton*>()) keys << b->text();
        EXPECT_EQ(keys, (QStringList{"&Primeira", "&Anterior", "Pró&xima", "Ú&ltima", "&Imprimir", "&Fechar"}));
        const TMnemonicos m = FormMnemonics(*window);
        EXPECT_EQ(m.repeats, QStringList()) << m.views.join(u'\n').toStdString();
        EXPECT_EQ(CutCaptions(*window), QStringList());
        EXPECT_TRUE(window->grab().save(TestImagePath("ReportPreview.png")));
        window->accept();
    });
    report.Preview();
    EXPECT_TRUE(shown);
}

}  // namespace
