#include "platform/report/QuickRep.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Interaction.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double PixelsPerMm = 96 / 25.4;

// Width and height in millimetres, portrait.
QSizeF PaperMm(TQRPaperSize size) { return size == TQRPaperSize::Letter ? QSizeF(215.9, 279.4) : QSizeF(210, 297); }

Qt::Alignment QtAlignment(TAlignment a) {
    switch (a) {
    case TAlignment::taRightJustify: return Qt::AlignRight;
    case TAlignment::taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// In place: GCC takes a variant moved into the vector for an uninitialised one.
template <typename T>
void Add(TReportPage& page, T item) {
    page.Items.emplace_back(std::in_place_type<T>, std::move(item));
}

std::function<void(TQuickRep&)>& Previewer() {
    static std::function<void(TQuickRep&)> previewer = ShowReportPreview;
    return previewer;
}

// Leaves the dataset where it was and its controls asleep meanwhile.
class TCursorKeeper {
public:
    explicit TCursorKeeper(TDataSet& d) : d_(d) {
        d_.DisableControls();
        mark_ = d_.GetBookmark();
    }
    ~TCursorKeeper() {
        if (d_.BookmarkValid(mark_)) d_.GotoBookmark(mark_);
        d_.EnableControls();
    }
    TCursorKeeper(const TCursorKeeper&) = delete;
    TCursorKeeper& operator=(const TCursorKeeper&) = delete;

private:
    TDataSet& d_;
    TBookmark mark_;
};

using TBands = std::vector<std::unique_ptr<TQRBand>>;

std::vector<TQRGroup*> Groups(const TBands& bands) {
    std::vector<TQRGroup*> groups;
    for (const auto& b : bands)
        if (auto* g = dynamic_cast<TQRGroup*>(b.get())) groups.push_back(g);
    return groups;
}

std::vector<QVariant> GroupValues(TDataSet& d, const std::vector<TQRGroup*>& groups) {
    std::vector<QVariant> values;
    for (const TQRGroup* g : groups) values.push_back(d.FieldByName(g->Expression).Value());
    return values;
}

int FirstChange(const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
    return int(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

bool BandPrints(TQRBand& band) {
    bool print = band.Enabled;
    if (print && band.BeforePrint) band.BeforePrint(band, print);
    return print;
}

// Opens the dataset when closed; false when it has no rows.
bool HasRows(TDataSet& d) {
    if (!d.Active()) d.Open();
    return !d.IsEmpty();
}

// One run of the bands into pages.
class TLayout {
public:
    explicit TLayout(const TQuickRep& report) : r_(report), issued_(Now()) {}

    std::vector<TReportPage> Run() {
        TDataSet* d = r_.DataSet;
        const bool empty = d && !HasRows(*d);
        if (empty && !r_.PrintIfEmpty) return {};
        ForEachPrintable(r_.Bands(), [](TQRPrintable& p) { p.Reset(); });
        StartPage();
        if (!d) PrintBands(r_.Bands(), TQRBandType::rbDetail);
        else if (!empty) WalkRows(r_.Bands(), *d);
        PrintBands(r_.Bands(), TQRBandType::rbSummary);
        EndPage();
        return std::move(pages_);
    }

private:
    void WalkRows(const TBands& bands, TDataSet& d) {
        TCursorKeeper keeper(d);
        const std::vector<TQRGroup*> groups = Groups(bands);
        const int n = int(groups.size());
        int opening = 0;  // the outermost group that starts on this row
        for (d.First(); !d.Eof(); d.Next()) {
            for (int g = opening; g < n; ++g) {
                if (groups[size_t(g)]->KeepTogether) KeepOnPage(GroupHeight(bands, d, groups, g));
                PrintBand(*groups[size_t(g)]);
            }
            PrintBands(bands, TQRBandType::rbDetail);
            ForEachPrintable(r_.Bands(), [&d](TQRPrintable& p) { p.RecordPrinted(d); });
            const int closing = ClosingGroup(d, groups);
            for (int g = n - 1; g >= closing; --g)
                if (TQRBand* footer = groups[size_t(g)]->FooterBand) PrintBand(*footer);
            opening = closing;
        }
    }

    // The printables of the bands and of their sub-reports' bands.
    template <typename F>
    static void ForEachPrintable(const TBands& bands, F f) {
        for (const auto& b : bands) {
            for (const auto& p : b->Printables()) f(*p);
            for (const auto& s : b->SubReports()) ForEachPrintable(s->Bands(), f);
        }
    }

    // The outermost group that ends with the current row.
    static int ClosingGroup(TDataSet& d, const std::vector<TQRGroup*>& groups) {
        if (d.RecNo() == d.RecordCount()) return 0;
        return FirstChange(GroupValues(d, groups), d.PeekRow(d.RecNo() + 1, [&] { return GroupValues(d, groups); }));
    }

    // The height of group g from its header on the current row to its footer.
    int GroupHeight(const TBands& bands, TDataSet& d, const std::vector<TQRGroup*>& groups, int g) {
        int height = 0;
        for (int inner = g; inner < int(groups.size()); ++inner) height += Measure(*groups[size_t(inner)]);
        TCursorKeeper keeper(d);
        for (;; d.Next()) {
            for (const auto& b : bands)
                if (b->BandType() == TQRBandType::rbDetail) height += Measure(*b);
            if (ClosingGroup(d, groups) <= g) break;
        }
        if (TQRBand* footer = groups[size_t(g)]->FooterBand) height += Measure(*footer);
        return height;
    }

    // What the band would take with its sub-reports on the current row.
    int Measure(TQRBand& band) {
        if (!BandPrints(band)) return 0;
        int height = band.PrintHeight();
        for (const auto& s : band.SubReports()) {
            if (!s->Visible || !s->DataSet || !HasRows(*s->DataSet)) continue;
            for (const auto& b : s->Bands())
                if (b->BandType() != TQRBandType::rbDetail) height += Measure(*b);
            TCursorKeeper keeper(*s->DataSet);
            for (s->DataSet->First(); !s->DataSet->Eof(); s->DataSet->Next())
                for (const auto& b : s->Bands())
                    if (b->BandType() == TQRBandType::rbDetail) height += Measure(*b);
        }
        return height;
    }

    // A new page unless the height fits the rest of this one, or could fit no page.
    void KeepOnPage(int height) {
        if (y_ + height > FooterTop() && contentTop_ + height <= FooterTop() && y_ > contentTop_) {
            EndPage();
            StartPage();
        }
    }

    void PrintSubReport(const TQRSubReport& s) {
        if (!s.Visible || !s.DataSet || !HasRows(*s.DataSet)) return;
        ForEachPrintable(s.Bands(), [](TQRPrintable& p) { p.Reset(); });
        PrintBands(s.Bands(), TQRBandType::rbTitle);
        PrintBands(s.Bands(), TQRBandType::rbColumnHeader);
        WalkRows(s.Bands(), *s.DataSet);
        PrintBands(s.Bands(), TQRBandType::rbSummary);
    }

    void PrintBands(const TBands& bands, TQRBandType type) {
        for (const auto& b : bands)
            if (b->BandType() == type) PrintBand(*b);
    }

    void PrintBand(TQRBand& band) {
        if (!BandPrints(band)) return;
        const int height = band.PrintHeight();
        if (y_ + height > FooterTop() && y_ > contentTop_) {
            EndPage();
            StartPage();
        }
        band.Print(pages_.back(), {Left(), y_}, height, PageNumber(), issued_);
        y_ += height;
        for (const auto& s : band.SubReports()) PrintSubReport(*s);
    }

    void StartPage() {
        pages_.push_back({r_.PaperSize(), {}});
        y_ = r_.Page.TopMargin * PixelsPerMm;
        contentTop_ = std::numeric_limits<double>::max();  // the page's own bands never break it
        PrintBands(r_.Bands(), TQRBandType::rbPageHeader);
        if (pages_.size() == 1) PrintBands(r_.Bands(), TQRBandType::rbTitle);
        PrintBands(r_.Bands(), TQRBandType::rbColumnHeader);
        contentTop_ = y_;
    }

    void EndPage() {
        double y = FooterTop();
        for (TQRBand* b : Footers()) {
            if (BandPrints(*b)) b->Print(pages_.back(), {Left(), y}, b->Height, PageNumber(), issued_);
            y += b->Height;
        }
    }

    std::vector<TQRBand*> Footers() const {
        std::vector<TQRBand*> footers;
        for (const auto& b : r_.Bands())
            if (b->BandType() == TQRBandType::rbPageFooter && b->Enabled) footers.push_back(b.get());
        return footers;
    }

    double FooterTop() const {
        double top = r_.PaperSize().height() - r_.Page.BottomMargin * PixelsPerMm;
        for (const TQRBand* b : Footers()) top -= b->Height;
        return top;
    }

    double Left() const { return r_.Page.LeftMargin * PixelsPerMm; }
    int PageNumber() const { return int(pages_.size()); }

    const TQuickRep& r_;
    const TDateTime issued_;
    std::vector<TReportPage> pages_;
    double y_ = 0, contentTop_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- printables

QRectF TQRPrintable::Clip(const TPrintContext& context, QRectF box) const {
    box.setBottom(std::min<qreal>(box.bottom(), context.BandHeight));
    return box.translated(context.Origin);
}

QRectF TQRCustomLabel::Box(const QString& text, int bandWidth) const {
    if (WordWrap || Stretches()) return {qreal(Left), qreal(Top), qreal(Width), qreal(Height)};
    const qreal width = AutoSize ? std::ceil(TextWidth(text, Font)) : Width;
    const qreal height = AutoSize ? std::ceil(LineHeight(Font)) : Height;
    // Aligned within the printable's own width, or the band's.
    const qreal room = AlignToBand ? bandWidth : Width;
    qreal left = AlignToBand ? 0 : Left;
    if (Alignment == TAlignment::taRightJustify) left += room - width;
    else if (Alignment == TAlignment::taCenter) left += (room - width) / 2;
    return {left, qreal(Top), width, height};
}

void TQRCustomLabel::Print(const TPrintContext& context) const {
    const QString text = PrintedText(context);
    QRectF box = Box(text, context.BandWidth);
    const bool wraps = WordWrap || Stretches();
    const QStringList lines = wraps ? WrapText(text, Font, box.width()) : QStringList{text};
    if (Stretches()) box.setHeight(std::max<qreal>(Height, std::ceil(lines.size() * LineHeight(Font))));
    const QRectF rect = Clip(context, box);
    if (!Transparent) Add(context.Page, TPageBox{rect, QColor(), Color});
    if (!text.isEmpty()) Add(context.Page, TPageText{rect, lines.join(u'\n'), Font, QtAlignment(Alignment)});
}

int TQRCustomLabel::StretchedBottom(const QString& text) const {
    const qreal lines = WrapText(text, Font, Box(text, Band().Width()).width()).size();
    return Top + std::max(Height, int(std::ceil(lines * LineHeight(Font))));
}

QString TQRDBText::FieldText() const {
    if (!DataSet || !DataSet->Active()) return {};
    const TField& f = DataSet->FieldByName(DataField);
    if (f.IsNull()) return {};
    if (!Mask.isEmpty()) {
        switch (f.DataType()) {
        case TFieldType::ftInteger:
        case TFieldType::ftFloat: return FormatFloat(Mask, f.AsFloat());
        case TFieldType::ftDate:
        case TFieldType::ftDateTime: return FormatDateTime(Mask, f.AsDateTime());
        default: break;
        }
    }
    return f.DisplayText();
}

int TQRDBText::Bottom() const { return AutoStretch ? StretchedBottom(FieldText()) : TQRCustomLabel::Bottom(); }

void TQRExpr::RecordPrinted(TDataSet& dataSet) {
    if (&dataSet != DataSet) return;
    if (const TField& f = dataSet.FieldByName(DataField); !f.IsNull()) sum_ += f.AsFloat();
}

QString TQRExpr::PrintedText(const TPrintContext&) const { return Mask.isEmpty() ? FloatToStr(sum_) : FormatFloat(Mask, sum_); }

void TQRExpr::Print(const TPrintContext& context) const {
    TQRCustomLabel::Print(context);
    if (ResetAfterPrint) sum_ = 0;
}

QString TQRSysData::PrintedText(const TPrintContext& context) const {
    switch (Data) {
    case TQRSysDataType::qrsDateTime: return DateTimeToStr(context.Issued);
    case TQRSysDataType::qrsDate: return DateToStr(context.Issued);
    case TQRSysDataType::qrsTime: return TimeToStr(context.Issued);
    case TQRSysDataType::qrsPageNumber: return QString::number(context.PageNumber);
    case TQRSysDataType::qrsReportTitle: return context.ReportTitle;
    }
    return {};
}

void TQRShape::Print(const TPrintContext& context) const {
    const QRectF box = QRectF(Left, Top, Width, Height).translated(context.Origin);
    const QPointF c = box.center();
    switch (Shape) {
    case TQRShapeType::qrsHorLine: Add(context.Page, TPageLine{{box.left(), c.y(), box.right(), c.y()}}); break;
    case TQRShapeType::qrsVertLine: Add(context.Page, TPageLine{{c.x(), box.top(), c.x(), box.bottom()}}); break;
    case TQRShapeType::qrsRectangle: Add(context.Page, TPageBox{box, Qt::black, QColor()}); break;
    }
}

void TQRImage::Print(const TPrintContext& context) const {
    if (Picture.isNull()) return;
    const QRectF box = QRectF(Left, Top, Width, Height).translated(context.Origin);
    if (Stretch) {
        QRectF fitted = box;
        if (Proportional) {
            fitted.setSize(QSizeF(Picture.size()).scaled(box.size(), Qt::KeepAspectRatio));
            fitted.moveCenter(box.center());
        }
        Add(context.Page, TPageImage{fitted, Picture});
        return;
    }
    const QImage cut = Picture.copy(0, 0, std::min(Width, Picture.width()), std::min(Height, Picture.height()));
    Add(context.Page, TPageImage{QRectF(box.topLeft(), QSizeF(cut.size())), cut});
}

// ---------------------------------------------------------------- bands

TQRBand::TQRBand(TQuickRep& report, TQRBandType type) : Font(report.Font), report_(report), type_(type) {}

TQRBand::~TQRBand() = default;

int TQRBand::Width() const { return report_.PrintableWidth(); }

void TQRBand::Adopt(std::unique_ptr<TQRPrintable> printable, const QString& name) {
    printable->band_ = this;
    printable->Name = name;
    printable->Font = Font;
    printable->Left = NextLeft();
    printable->Top = 0;
    printables_.push_back(std::move(printable));
}

TQRSubReport* TQRBand::AddSubReport(const QString& name) {
    subReports_.push_back(std::make_unique<TQRSubReport>(report_));
    subReports_.back()->Name = name;
    return subReports_.back().get();
}

TQRSubReport::TQRSubReport(TQuickRep& report) : Font(report.Font), report_(report) {}

TQRBand* TQRSubReport::AddBand(TQRBandType type, const QString& name) {
    bands_.push_back(std::make_unique<TQRBand>(report_, type));
    bands_.back()->Name = name;
    bands_.back()->Font = Font;
    return bands_.back().get();
}

void TQRBand::FreePrintable(TQRPrintable* printable) {
    std::erase_if(printables_, [&](const auto& p) { return p.get() == printable; });
}

int TQRBand::RightEdge() const {
    int right = 0;
    for (const auto& p : printables_) right = std::max(right, p->Left + p->Width);
    return right;
}

int TQRBand::PrintHeight() const {
    int height = Height;
    for (const auto& p : printables_)
        if (p->Enabled) height = std::max(height, p->Bottom());
    return height;
}

void TQRBand::Print(TReportPage& page, QPointF origin, int height, int pageNumber, TDateTime issued) const {
    const QRectF area(origin, QSizeF(Width(), height));
    if (Color.isValid()) Add(page, TPageBox{area, QColor(), Color});
    if (Frame.DrawTop) Add(page, TPageLine{{area.topLeft(), area.topRight()}});
    const TPrintContext context{page, origin, Width(), height, pageNumber, issued, report_.ReportTitle};
    for (const auto& p : printables_)
        if (p->Enabled) p->Print(context);
}

// ---------------------------------------------------------------- report

TQuickRep::TQuickRep() : Font(QStringLiteral("Arial"), 10) {}

TQuickRep::~TQuickRep() = default;

TQRBand* TQuickRep::AddBand(TQRBandType type, const QString& name) {
    bands_.push_back(std::make_unique<TQRBand>(*this, type));
    bands_.back()->Name = name;
    return bands_.back().get();
}

TQRGroup* TQuickRep::AddGroup(const QString& name) {
    auto group = std::make_unique<TQRGroup>(*this);
    group->Name = name;
    TQRGroup* added = group.get();
    bands_.push_back(std::move(group));
    return added;
}

// Whole pixels, cut as the pack cuts them: 718 between 10 mm margins of a
// portrait A4, 1046 in landscape.
QSizeF TQuickRep::PaperSize() const {
    QSizeF mm = PaperMm(Page.PaperSize);
    if (Page.Orientation == TPrinterOrientation::poLandscape) mm.transpose();
    return {std::floor(mm.width() * PixelsPerMm), std::floor(mm.height() * PixelsPerMm)};
}

int TQuickRep::PrintableWidth() const {
    const QSizeF mm = PaperMm(Page.PaperSize);
    const double paper = Page.Orientation == TPrinterOrientation::poPortrait ? mm.width() : mm.height();
    return int(std::floor((paper - Page.LeftMargin - Page.RightMargin) * PixelsPerMm));
}

void TQuickRep::Prepare() {
    pages_.clear();
    bool print = true;
    if (BeforePrint) BeforePrint(*this, print);
    if (print) pages_ = TLayout(*this).Run();
}

QString TQuickRep::Text() const {
    QStringList pages;
    for (const TReportPage& page : pages_) pages << PageText(page);
    return pages.join(QStringLiteral("\n\f\n"));
}

QImage TQuickRep::RenderPage(int index, int dpi) const {
    const TReportPage& page = pages_.at(size_t(index));
    const qreal scale = dpi / 96.0;
    QImage image((page.Size * scale).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, scale);
    return image;
}

void TQuickRep::PaintPages(QPagedPaintDevice& device, const QString& failure) const {
    const auto orientation =
        Page.Orientation == TPrinterOrientation::poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    QPageLayout layout(QPageSize(Page.PaperSize == TQRPaperSize::Letter ? QPageSize::Letter : QPageSize::A4), orientation,
                       QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device)) throw EInOutError(failure);
    const qreal scale = device.logicalDpiX() / 96.0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (i > 0) device.newPage();
        PaintPage(painter, pages_[i], scale);
    }
}

void TQuickRep::ExportPdf(const QString& path) const {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(ReportTitle);
    PaintPages(writer, QStringLiteral("Não foi possível gravar o arquivo ") + path);
}

void TQuickRep::Preview() {
    Prepare();
    Previewer()(*this);
}

void TQuickRep::Print(bool askPrinter) {
    Prepare();
    PrintPages(askPrinter);
}

void TQuickRep::PrintPages(bool askPrinter) const {
    if (pages_.empty() || (askPrinter && !Interaction().PrintSetup(DefaultPrinterName()))) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(ReportTitle);
    PaintPages(printer, QStringLiteral("Não foi possível imprimir na impressora ") + printer.printerName());
}

namespace {
bool previewerReplaced = false;
}

void SetReportPreviewer(std::function<void(TQuickRep&)> previewer) {
    previewerReplaced = bool(previewer);
    Previewer() = previewer ? std::move(previewer) : ShowReportPreview;
}

bool ReportPreviewerReplaced() { return previewerReplaced; }
