#pragma once
// The report viewer: one page of a laid-out report at a time in a scroll
// area, zoomed to the page's width, to the whole page or to a percentage.
// Its scroll bars are the QScrollArea's, for keyboard scrolling.

#include "platform/ui/Controls.h"

#include <QScrollArea>

class TQuickRep;

enum class TZoomSetting { zsPageWidth, zsWholePage, zsPercentage };

class TReportViewer : public QScrollArea {
public:
    explicit TReportViewer(QWidget* parent = nullptr);

    // Shows the pages the report has laid out, from the first.
    void SetReport(TQuickRep* report);
    TQuickRep* Report() const { return report_; }

    TZoomSetting ZoomSetting() const { return zoomSetting_; }
    void SetZoomSetting(TZoomSetting setting);
    int ZoomPercentage() const { return zoomPercentage_; }
    // Switches the zoom setting to the percentage.
    void SetZoomPercentage(int percentage);
    // Report pixels to screen pixels, as the page is shown.
    qreal Scale() const;
    void SetDeadSpace(int pixels);  // around the page
    void SetPageColor(const QColor& color);

    int PageCount() const;
    int AbsolutePageNo() const { return page_; }  // from 1; 0 without pages
    // A number outside the pages shows the nearest one.
    void GotoPage(int page);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(page_ - 1); }
    void NextPage() { GotoPage(page_ + 1); }
    void LastPage() { GotoPage(PageCount()); }
    QString Status() const;

    TNotifyEvent OnPageChange, OnStatusChange;

    // The report's laid-out pages to the printer, after the printer dialog.
    void Print();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class TPageView;
    void ShowPage(int page);
    void Rezoom();

    TQuickRep* report_ = nullptr;
    TPageView* view_;
    TZoomSetting zoomSetting_ = TZoomSetting::zsPageWidth;
    int zoomPercentage_ = 100;
    int deadSpace_ = 30;
    int page_ = 0;
};

// The preview window: a modal window the size of the screen, with the
// viewer zoomed to the page's width, page buttons, the zoom (page width,
// whole page, 100%), printing and the status line.
void ShowReportPreview(TQuickRep& report);

// The preview of a host without a screen: it says on the standard output
// what the preview would show and, when a folder is named, writes the pages
// there as PDF, named after the report and numbered so that an earlier one
// is never overwritten. Returns the file written, empty when none was (no
// folder, or no pages); EInOutError when the folder does not exist.
QString PreviewUnattended(const TQuickRep& report, const QString& folder);
