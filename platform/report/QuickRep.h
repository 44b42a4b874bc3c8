#pragma once
// Band reports over a dataset, with the names of the band-report pack the
// system was written against. A report is a list of bands; each band owns
// the printables placed on it in report pixels (96 per inch). Prepare lays
// the bands out into pages, which then render to any device or to text.

#include "platform/core/DateTime.h"
#include "platform/report/ReportPages.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class TDataSet;
class TQRBand;
class TQRSubReport;
class TQuickRep;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TPrinterOrientation { poPortrait, poLandscape };
enum class TQRBandType {
    rbTitle,
    rbPageHeader,
    rbColumnHeader,
    rbDetail,
    rbGroupHeader,
    rbGroupFooter,
    rbSummary,
    rbPageFooter
};

// What a printable knows while its band is printed.
struct TPrintContext {
    TReportPage& Page;
    QPointF Origin;  // the band's top left corner on the page
    int BandWidth;
    int BandHeight;
    int PageNumber;
    TDateTime Issued;
    const QString& ReportTitle;
};

class TQRPrintable {
public:
    virtual ~TQRPrintable() = default;
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    QString Name;
    int Left = 0, Top = 0, Width = 64, Height = 17;
    bool Enabled = true;
    int Tag = 0;
    QFont Font;  // the band's when added

    TQRBand& Band() const { return *band_; }

    // How far down the band the printable reaches on the current record.
    virtual int Bottom() const { return Top + Height; }
    virtual void Print(const TPrintContext& context) const = 0;
    // A run of the report, or of the sub-report the printable is on,
    // starts; the layout has walked a record of the dataset.
    virtual void Reset() {}
    virtual void RecordPrinted(TDataSet&) {}

protected:
    TQRPrintable() = default;
    // The printable's box on the page, cut at the band's bottom.
    QRectF Clip(const TPrintContext& context, QRectF box) const;

private:
    friend class TQRBand;
    TQRBand* band_ = nullptr;
};

// What labels, data fields and system data share: one text in a box.
class TQRCustomLabel : public TQRPrintable {
public:
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool AlignToBand = false;  // the box is the band's width
    bool AutoSize = true;      // the box is the text's width
    bool Transparent = false;
    QColor Color = Qt::white;  // behind the text unless transparent
    bool WordWrap = false;

    void Print(const TPrintContext& context) const override;

protected:
    virtual QString PrintedText(const TPrintContext& context) const = 0;
    virtual bool Stretches() const { return false; }
    // The height of the wrapped text when the printable stretches.
    int StretchedBottom(const QString& text) const;

private:
    QRectF Box(const QString& text, int bandWidth) const;
};

class TQRLabel : public TQRCustomLabel {
public:
    QString Caption;

protected:
    QString PrintedText(const TPrintContext&) const override { return Caption; }
};

class TQRDBText : public TQRCustomLabel {
public:
    TDataSet* DataSet = nullptr;
    QString DataField;
    QString Mask;              // FormatFloat or FormatDateTime mask, by the field's type
    bool AutoStretch = false;  // wraps at words and grows its band

    // The current record's text; an unknown field raises EDatabaseError.
    QString FieldText() const;
    int Bottom() const override;

protected:
    QString PrintedText(const TPrintContext&) const override { return FieldText(); }
    bool Stretches() const override { return AutoStretch; }
};

// The sum of a field over the records of its dataset that the report has
// walked, as the expression "SUM(dataset.field)" gives it: DataField names
// the field of DataSet, nulls count nothing. It starts at 0 with the report
// and, in a sub-report's band, with each run of the sub-report, so that a
// sub-report's summary sums its own rows and a band of the report that
// holds it sums the rows of every run. ResetAfterPrint starts it again once
// it printed (a group's subtotal).
class TQRExpr : public TQRCustomLabel {
public:
    TDataSet* DataSet = nullptr;
    QString DataField;
    QString Mask;  // FormatFloat mask
    bool ResetAfterPrint = false;

    void Print(const TPrintContext& context) const override;
    void Reset() override { sum_ = 0; }
    void RecordPrinted(TDataSet& dataSet) override;

protected:
    QString PrintedText(const TPrintContext&) const override;

private:
    mutable double sum_ = 0;
};

enum class TQRSysDataType { qrsDateTime, qrsDate, qrsTime, qrsPageNumber, qrsReportTitle };

class TQRSysData : public TQRCustomLabel {
public:
    TQRSysDataType Data = TQRSysDataType::qrsDateTime;

protected:
    QString PrintedText(const TPrintContext& context) const override;
};

enum class TQRShapeType { qrsHorLine, qrsVertLine, qrsRectangle };

// Lines run through the middle of the box.
class TQRShape : public TQRPrintable {
public:
    TQRShapeType Shape = TQRShapeType::qrsRectangle;
    void Print(const TPrintContext& context) const override;
};

class TQRImage : public TQRPrintable {
public:
    QImage Picture;
    bool Stretch = false;  // scaled into the box; otherwise at its size, cut to the box
    bool Proportional = false;  // stretched with its proportions, centred in the box
    void Print(const TPrintContext& context) const override;
};

struct TQRFrame {
    bool DrawTop = false;
};

class TQRBand {
public:
    TQRBand(TQuickRep& report, TQRBandType type);
    virtual ~TQRBand();
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    QString Name;
    int Height = 40;
    bool Enabled = true;
    QColor Color;  // no fill when invalid
    TQRFrame Frame;
    QFont Font;  // the report's when added
    std::function<void(TQRBand& Sender, bool& PrintBand)> BeforePrint;

    TQRBandType BandType() const { return type_; }
    TQuickRep& Report() const { return report_; }
    // The page's printable width between its margins.
    int Width() const;

    // A new printable with the band's font, at NextLeft and top 0.
    template <typename T>
    T* AddPrintable(const QString& name = {}) {
        auto owned = std::make_unique<T>();
        T* printable = owned.get();
        Adopt(std::move(owned), name);
        return printable;
    }
    void FreePrintable(TQRPrintable* printable);
    // A report of its own rows printed under this band; the band's
    // sub-reports follow one another, each below the one before.
    TQRSubReport* AddSubReport(const QString& name);
    const std::vector<std::unique_ptr<TQRSubReport>>& SubReports() const { return subReports_; }
    const std::vector<std::unique_ptr<TQRPrintable>>& Printables() const { return printables_; }
    // The right edge of the rightmost printable; 0 without printables.
    int RightEdge() const;
    // Right of the rightmost printable with a gap of 10; the first at 1.
    int NextLeft() const { return printables_.empty() ? 1 : RightEdge() + 10; }

    // What the layout asks of a band: its height on the current record,
    // grown by what stretches, and its printables placed on the page.
    int PrintHeight() const;
    void Print(TReportPage& page, QPointF origin, int height, int pageNumber, TDateTime issued) const;

private:
    void Adopt(std::unique_ptr<TQRPrintable> printable, const QString& name);

    TQuickRep& report_;
    TQRBandType type_;
    std::vector<std::unique_ptr<TQRPrintable>> printables_;
    std::vector<std::unique_ptr<TQRSubReport>> subReports_;
};

// Bands of title (its caption), column header, detail and summary over
// its own dataset, laid out in the flow of the report that holds it, so
// that its rows break pages as the report's do. An empty or invisible
// sub-report prints nothing.
class TQRSubReport {
public:
    explicit TQRSubReport(TQuickRep& report);
    TQRSubReport(const TQRSubReport&) = delete;
    TQRSubReport& operator=(const TQRSubReport&) = delete;

    QString Name;
    TDataSet* DataSet = nullptr;  // opened when it is closed
    bool Visible = true;
    QFont Font;  // of the bands added after it is set

    TQRBand* AddBand(TQRBandType type, const QString& name);
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return bands_; }

private:
    TQuickRep& report_;
    std::vector<std::unique_ptr<TQRBand>> bands_;
};

// A group header: a new group starts where the value of the field named by
// Expression changes; FooterBand closes the group.
class TQRGroup : public TQRBand {
public:
    explicit TQRGroup(TQuickRep& report) : TQRBand(report, TQRBandType::rbGroupHeader) {}
    QString Expression;
    TQRBand* FooterBand = nullptr;
    // A group that does not fit the rest of the page starts the next one.
    bool KeepTogether = false;
};

enum class TQRPaperSize { A4, Letter };

// Margins in millimetres.
struct TQRPage {
    TQRPaperSize PaperSize = TQRPaperSize::A4;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
};

class TQuickRep {
public:
    TQuickRep();
    virtual ~TQuickRep();
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    QString Name;
    // Opened when it is closed; without one the detail prints once.
    TDataSet* DataSet = nullptr;
    TQRPage Page;
    bool PrintIfEmpty = true;
    QString ReportTitle;
    QFont Font;  // of the bands added after it is set
    std::function<void(TQuickRep& Sender, bool& PrintReport)> BeforePrint;

    TQRBand* AddBand(TQRBandType type, const QString& name);
    TQRGroup* AddGroup(const QString& name);
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return bands_; }

    // In report pixels.
    QSizeF PaperSize() const;
    int PrintableWidth() const;

    // Lays the report out anew. Without pages when BeforePrint refuses, or
    // when the dataset is empty and PrintIfEmpty is off.
    void Prepare();
    int PageCount() const { return int(pages_.size()); }
    const std::vector<TReportPage>& Pages() const { return pages_; }

    // The laid-out pages: as text (pages separated by a form-feed line),
    // as an image, to a PDF file (EInOutError when it cannot be written).
    QString Text() const;
    QImage RenderPage(int index, int dpi = 96) const;
    void ExportPdf(const QString& path) const;

    // Lays out and shows the report through the previewer in use.
    void Preview();
    // Lays out and prints the report; askPrinter false when the caller's
    // printer dialog was already answered.
    void Print(bool askPrinter = true);
    // The laid-out pages to the printer, after the printer dialog; nothing
    // when there are none.
    void PrintPages(bool askPrinter = true) const;

private:
    void PaintPages(QPagedPaintDevice& device, const QString& failure) const;

    std::vector<std::unique_ptr<TQRBand>> bands_;
    std::vector<TReportPage> pages_;
};

// Preview shows reports through this; tests and the non-interactive host
// record them instead. An empty function restores the preview window.
void SetReportPreviewer(std::function<void(TQuickRep&)> previewer);
// True while another previewer than the preview window is set: a form that
// previews in a window of its own hands its reports to Preview then.
bool ReportPreviewerReplaced();
