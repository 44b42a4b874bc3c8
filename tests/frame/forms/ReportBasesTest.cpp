#include "frame/forms/U_Listagem.h"
#include "frame/forms/U_Listagem5.h"
#include "frame/forms/U_Relatorio_Default.h"
#include "frame/forms/U_Relatorio_Default5.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QColor LogoRed(200, 30, 30);
const QColor Silver(192, 192, 192);

QImage RedLogo() {
    QImage logo(146, 47, QImage::Format_RGB32);
    logo.fill(LogoRed);
    return logo;
}

TQRBand& BandNamed(const TQuickRep& report, const QString& name) {
    for (const auto& b : report.Bands())
        if (b->Name == name) return *b;
    throw Exception("no band " + name);
}

TQRPrintable& PrintableNamed(const TQRBand& band, const QString& name) {
    for (const auto& p : band.Printables())
        if (p->Name == name) return *p;
    throw Exception("no printable " + name);
}

class ReportBasesTest : public HostDbTest {
protected:
    ReportBasesTest() {
        SetClock([] { return EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 0, 0); });
        SetLogoSource([this]() -> std::optional<QImage> {
            ++logoCalls;
            if (logoFails) throw EDatabaseError("ORA-03113: fim de arquivo no canal de comunicação");
            return logo;
        });
        host->Exec(
            "CREATE TABLE TORVA.LINHA (ID NUMBER(5), NOME VARCHAR2(30), VALOR NUMBER(12,2), DATA DATE, FOTO BLOB);"
            "INSERT INTO TORVA.LINHA VALUES (1, 'um', 10.5, 45000, NULL), (2, 'dois', 20, 45001, NULL);");
        linhas = Query({"SELECT ID, NOME, VALOR, DATA, FOTO FROM TORVA.LINHA ORDER BY ID"});
        linhas->Open();
    }
    ~ReportBasesTest() override {
        SetLogoSource({});
        SetClock({});
    }

    std::optional<QImage> logo;
    bool logoFails = false;
    int logoCalls = 0;
    std::unique_ptr<TQuery> linhas;
};

// ---------------------------------------------------------------- the two frames

template <typename R>
class FrameTest : public ReportBasesTest {};
using Frames = ::testing::Types<TF_Relatorio_Default, TF_Relatorio_Default5>;
TYPED_TEST_SUITE(FrameTest, Frames);

TYPED_TEST(FrameTest, LoadsTheLogoOncePerReportObject) {
    this->logo = RedLogo();
    TypeParam report;
    report.Prepare();
    report.Prepare();
    EXPECT_EQ(this->logoCalls, 1);
    EXPECT_EQ(report.QRImage1->Picture, RedLogo());
    EXPECT_EQ(report.RenderPage(0).pixelColor(110, 60), LogoRed);

    TypeParam another;
    another.Prepare();
    EXPECT_EQ(this->logoCalls, 2);
}

TYPED_TEST(FrameTest, WithoutALogoTheImageAreaIsEmpty) {
    for (const bool fails : {false, true}) {
        this->logoFails = fails;
        this->logoCalls = 0;
        TypeParam report;
        EXPECT_FALSE(report.QRImage1->Picture.isNull());  // the placeholder
        report.Prepare();
        report.Prepare();
        EXPECT_TRUE(report.QRImage1->Picture.isNull()) << fails;
        EXPECT_EQ(this->logoCalls, 1) << "a failed load is not retried";
        EXPECT_EQ(report.RenderPage(0).pixelColor(110, 60), QColor(Qt::white));
    }
}

TYPED_TEST(FrameTest, ADisabledImageAsksForNoLogo) {
    TypeParam report;
    report.QRImage1->Enabled = false;
    report.Prepare();
    EXPECT_EQ(this->logoCalls, 0);
    EXPECT_EQ(report.RenderPage(0).pixelColor(110, 60), QColor(Qt::white));
}

// ---------------------------------------------------------------- listings

struct ListingCase {
    const char* name;
    std::function<std::unique_ptr<TQuickRep>(TDBGrid&)> create;
    std::array<int, 4> footer;  // Emissão:, its date, Página:, its number
};

const ListingCase Listings[] = {
    {"TF_Listagem",
     [](TDBGrid& grid) {
         auto r = std::make_unique<TF_Listagem>();
         r->CriaRelatorio(grid);
         return std::unique_ptr<TQuickRep>(std::move(r));
     },
     {435, 496, 624, 676}},
    {"TF_Listagem5",
     [](TDBGrid& grid) {
         auto r = std::make_unique<TF_Listagem5>();
         r->CriaRelatorio(grid);
         return std::unique_ptr<TQuickRep>(std::move(r));
     },
     {393, 451, 624, 672}},
};

class ListingTest : public ReportBasesTest {
protected:
    static TGridColumn Column(const QString& field, int width, bool visible = true) {
        TGridColumn c;
        c.FieldName = field;
        c.Width = width;
        c.Visible = visible;
        return c;
    }

    void Columns(std::vector<TGridColumn> columns) {
        grid.SetDataSet(linhas.get());
        grid.Columns = std::move(columns);
        grid.ColumnsChanged();
    }

    // "FIELD@left" for each column listed, after checking that its title
    // and its field stand one above the other.
    static QStringList Listed(const TQuickRep& report) {
        const auto& titles = BandNamed(report, "ColumnHeaderBand1").Printables();
        const auto& fields = BandNamed(report, "DetailBand1").Printables();
        EXPECT_EQ(titles.size(), fields.size());
        QStringList listed;
        for (size_t i = 0; i < std::min(titles.size(), fields.size()); ++i) {
            const auto& title = dynamic_cast<const TQRLabel&>(*titles[i]);
            const auto& field = dynamic_cast<const TQRDBText&>(*fields[i]);
            EXPECT_EQ(std::pair(title.Left, title.Width), std::pair(field.Left, field.Width)) << field.DataField.toStdString();
            EXPECT_TRUE(title.Font.bold());
            EXPECT_EQ(field.DataSet, report.DataSet);
            listed << QString("%1@%2").arg(field.DataField).arg(field.Left);
        }
        return listed;
    }

    static std::array<int, 4> FooterLefts(const TQuickRep& report) {
        const TQRBand& footer = BandNamed(report, "QRBand4");
        std::array<int, 4> lefts{};
        const char* names[] = {"QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"};
        for (size_t i = 0; i < 4; ++i) lefts[i] = PrintableNamed(footer, names[i]).Left;
        return lefts;
    }

    TDBGrid grid;
};

TEST_F(ListingTest, ColumnsThatFitInPortraitKeepThePageAndTheFooter) {
    Columns({Column("ID", 230), Column("NOME", 0), Column("VALOR", 230)});
    grid.View()->setColumnWidth(1, 237);  // 1 + 230 + 10 + 237 + 10 + 230 = 718
    for (const ListingCase& c : Listings) {
        auto report = c.create(grid);
        EXPECT_EQ(report->Page.Orientation, TPrinterOrientation::poPortrait) << c.name;
        EXPECT_EQ(Listed(*report), QStringList({"ID@1", "NOME@241", "VALOR@488"})) << c.name;
        EXPECT_EQ(FooterLefts(*report), c.footer) << c.name;
    }
}

TEST_F(ListingTest, TheFirstOverflowTurnsToLandscapeOnceAndWhatStillOverflowsIsLeftOut) {
    QStringList fields;
    for (int i = 1; i <= 12; ++i) fields << QString("ID C%1").arg(i);
    linhas = Query({"SELECT " + fields.join(", ") + " FROM TORVA.LINHA"});
    linhas->Open();
    std::vector<TGridColumn> columns;
    for (int i = 1; i <= 12; ++i) columns.push_back(Column(QString("C%1").arg(i), i == 11 ? 40 : 100));
    Columns(columns);
    for (const ListingCase& c : Listings) {
        auto report = c.create(grid);
        EXPECT_EQ(report->Page.Orientation, TPrinterOrientation::poLandscape) << c.name;
        // C7 ends at 761 and turns the page; C10 would end at 1091, beyond
        // 1046, and C11 takes its place; C12 would end at 1141.
        EXPECT_EQ(Listed(*report), QStringList({"C1@1", "C2@111", "C3@221", "C4@331", "C5@441", "C6@551", "C7@661",
                                                "C8@771", "C9@881", "C11@991"}))
            << c.name;
        std::array<int, 4> shifted = c.footer;
        for (int& left : shifted) left += 328;
        EXPECT_EQ(FooterLefts(*report), shifted) << c.name;
    }
}

TEST_F(ListingTest, WithoutADatasetOnlyTheFrameIsPrinted) {
    for (const ListingCase& c : Listings) {
        auto report = c.create(grid);
        EXPECT_EQ(report->DataSet, nullptr);
        EXPECT_EQ(Listed(*report), QStringList()) << c.name;
        report->Prepare();
        ASSERT_EQ(report->PageCount(), 1) << c.name;
        EXPECT_TRUE(report->Text().contains("Página:")) << c.name;
    }
}

TEST_F(ListingTest, TF_ListagemSkipsHiddenColumnsAndAlignsAsTheGrid) {
    TGridColumn id = Column("ID", 60);
    id.Alignment = Qt::AlignHCenter;
    id.Caption = "Código";
    linhas->FieldByName("DATA").DisplayLabel = "Data";
    Columns({id, Column("NOME", 100, false), Column("VALOR", 80), Column("DATA", 80)});
    grid.View()->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TF_Listagem report;
    report.CriaRelatorio(grid);
    EXPECT_EQ(Listed(report), QStringList({"ID@1", "VALOR@71", "DATA@161"}));
    QStringList captions;
    std::vector<std::pair<TAlignment, TAlignment>> alignments;
    for (size_t i = 0; i < 3; ++i) {
        const auto& title = dynamic_cast<const TQRLabel&>(*report.ColumnHeaderBand1->Printables()[i]);
        captions << title.Caption;
        alignments.emplace_back(title.Alignment, dynamic_cast<const TQRDBText&>(*report.DetailBand1->Printables()[i]).Alignment);
    }
    EXPECT_EQ(captions, QStringList({"Código", "VALOR", "Data"}));
    const auto right = TAlignment::taRightJustify;
    EXPECT_EQ(alignments, (std::vector<std::pair<TAlignment, TAlignment>>{
                              {right, TAlignment::taCenter}, {right, right}, {right, TAlignment::taLeftJustify}}));
}

TEST_F(ListingTest, TF_Listagem5AlignsByTheFieldTypeAndTheKindOfGrid) {
    const std::vector<TGridColumn> columns = {Column("ID", 50), Column("NOME", 50, false), Column("VALOR", 50),
                                              Column("DATA", 50), Column("FOTO", 50), Column("SEM_CAMPO", 50)};
    TcxGrid tableView;
    TcxGridBanded bandedView;
    for (TDataGrid* g : std::initializer_list<TDataGrid*>{&grid, &tableView, &bandedView}) {
        g->SetDataSet(linhas.get());
        g->Columns = columns;
        g->ColumnsChanged();
    }
    const QString L = "esquerda", R = "direita";
    struct Case {
        const char* name;
        std::function<void(TF_Listagem5&)> create;
        QStringList expected;  // field:alignment
    };
    const Case cases[] = {
        {"TDBGrid", [&](TF_Listagem5& r) { r.CriaRelatorio(grid); },
         {"ID:" + R, "NOME:" + L, "VALOR:" + R, "DATA:" + L, "FOTO:" + L}},
        {"table view", [&](TF_Listagem5& r) { r.CriaRelatorio(tableView); },
         {"ID:" + R, "NOME:" + R, "VALOR:" + R, "DATA:" + R, "FOTO:" + L}},
        {"banded view", [&](TF_Listagem5& r) { r.CriaRelatorio(bandedView); },
         {"ID:" + R, "VALOR:" + R, "DATA:" + R, "FOTO:" + L}},
    };
    for (const Case& c : cases) {
        TF_Listagem5 report;
        c.create(report);
        Listed(report);
        QStringList listed;
        const auto& titles = report.ColumnHeaderBand1->Printables();
        const auto& fields = report.DetailBand1->Printables();
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto& field = dynamic_cast<const TQRDBText&>(*fields[i]);
            EXPECT_EQ(dynamic_cast<const TQRLabel&>(*titles[i]).Alignment, field.Alignment);
            listed << field.DataField + ":" + (field.Alignment == TAlignment::taRightJustify ? R : L);
        }
        EXPECT_EQ(listed, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- a report of the library

// As the subsystems write their reports: the frame's bands and their own,
// over a query of their own.
class TF_Relatorio_Exemplo : public TF_Relatorio_Default {
public:
    TF_Relatorio_Exemplo() {
        Name = "F_Relatorio_Exemplo";
        Q_Relatorio.SQL.Add("SELECT L.SEQUENCIAL, P.NUMERO_TITULO, F.RAZAO_SOCIAL, L.OBSERVACAO");
        Q_Relatorio.SQL.Add("  FROM TORVA.LOG_EXEMPLO L, TORVA.TITULO_EXEMPLO P, TORVA.FORNECEDOR_EXEMPLO F");
        Q_Relatorio.SQL.Add(" WHERE L.SEQUENCIAL = P.SEQUENCIAL (+)");
        Q_Relatorio.SQL.Add("   AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)");
        Q_Relatorio.SQL.Add(" ORDER BY L.SEQUENCIAL");
        DataSet = &Q_Relatorio;
        QRLabel1->Caption = "Inconsistências do Exemplo";

        QRBand1 = AddBand(TQRBandType::rbColumnHeader, "QRBand1");
        QRBand1->Height = 20;
        QRBand1->Color = Silver;
        const std::pair<const char*, int> heads[] = {{"Chave", 0}, {"Título", 80}, {"Fornecedor", 180}, {"Observação", 400}};
        for (const auto& [caption, left] : heads) {
            auto* l = NaBanda<TQRLabel>(*QRBand1, {}, left, 2);
            l->Caption = caption;
            l->Transparent = true;
        }
        QRBand3 = AddBand(TQRBandType::rbDetail, "QRBand3");
        QRBand3->Height = 20;
        const std::pair<const char*, int> fields[] = {
            {"SEQUENCIAL", 0}, {"NUMERO_TITULO", 80}, {"RAZAO_SOCIAL", 180}, {"OBSERVACAO", 400}};
        for (const auto& [field, left] : fields) {
            auto* t = NaBanda<TQRDBText>(*QRBand3, {}, left, 2);
            t->DataSet = &Q_Relatorio;
            t->DataField = field;
        }
    }

    TQuery Q_Relatorio{"Data_Base"};
    TQRBand* QRBand1;
    TQRBand* QRBand3;
};

TEST_F(ReportBasesTest, AReportOfThreePagesPrintsItsFrameOnEveryPage) {
    SetLogoSource({});  // the company's own, from the database
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    RedLogo().save(&buffer, "PNG");
    host->Exec("INSERT OR REPLACE INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Empresa Demo', X'" + QString::fromLatin1(png.toHex()) +
               "');"
               "CREATE TABLE TORVA.LOG_EXEMPLO (SEQUENCIAL NUMBER(10), OBSERVACAO VARCHAR2(100));"
               "CREATE TABLE TORVA.TITULO_EXEMPLO (SEQUENCIAL NUMBER(10), NUMERO_TITULO VARCHAR2(20), CODIGO_FORNECEDOR NUMBER(6));"
               "CREATE TABLE TORVA.FORNECEDOR_EXEMPLO (CODIGO_FORNECEDOR NUMBER(6), RAZAO_SOCIAL VARCHAR2(60));"
               "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100)"
               " INSERT INTO TORVA.LOG_EXEMPLO SELECT I, 'observação ' || I FROM N;"
               "INSERT INTO TORVA.TITULO_EXEMPLO SELECT SEQUENCIAL, 'T' || SEQUENCIAL, SEQUENCIAL FROM TORVA.LOG_EXEMPLO"
               " WHERE SEQUENCIAL % 2 = 1;"
               "INSERT INTO TORVA.FORNECEDOR_EXEMPLO SELECT SEQUENCIAL, 'Fornecedor ' || SEQUENCIAL FROM TORVA.LOG_EXEMPLO;");

    TF_Relatorio_Exemplo report;
    report.Q_Relatorio.Open();
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 3);

    const QStringList pages = report.Text().split("\n\f\n");
    for (int p = 0; p < 3; ++p) {
        const QStringList lines = pages[p].split('\n');
        EXPECT_EQ(lines.first(), "Inconsistências do Exemplo") << p;
        EXPECT_EQ(lines[1], "Chave\tTítulo\tFornecedor\tObservação") << p;
        EXPECT_EQ(lines.last(), QString("TORVA - Sistemas Corporativos\tEmissão:\t15/03/2024 10:30:00\tPágina:\t%1").arg(p + 1));
    }
    EXPECT_EQ(pages[0].split('\n')[2], "1\tT1\tFornecedor 1\tobservação 1");
    EXPECT_EQ(pages[0].split('\n')[3], "2\tobservação 2");  // no title, so no supplier
    EXPECT_TRUE(pages[2].contains("100\tobservação 100"));

    QTemporaryDir dir;
    report.ExportPdf(dir.filePath("exemplo.pdf"));
    QFile pdf(dir.filePath("exemplo.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page\\b")), 3);

    const QString path = TestImagePath("report-page1.png");
    ASSERT_TRUE(report.RenderPage(0).save(path));
    const QImage page(path);
    EXPECT_EQ(page.pixelColor(110, 60), LogoRed);
    EXPECT_EQ(page.pixelColor(738, 104), Silver);  // the column header, right of its texts
    int inked = 0;  // the title, right-aligned above the header line
    for (int x = 500; x < 756; ++x)
        for (int y = 58; y < 85; ++y) inked += page.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(page.pixelColor(40, 87), QColor(Qt::black));  // QRShape1
}

}  // namespace
