#include "platform/report/ReportViewer.h"

#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

class TReportViewer::TPageView : public QWidget {
public:
    const TReportPage* Page = nullptr;
    qreal Scale = 1;
    int DeadSpace = 30;
    QColor PageColor = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!Page) return;
        p.translate(DeadSpace, DeadSpace);
        p.fillRect(QRectF(QPointF(0, 0), Page->Size * Scale), PageColor);
        PaintPage(p, *Page, Scale);
    }
};

TReportViewer::TReportViewer(QWidget* parent) : QScrollArea(parent), view_(new TPageView) {
    setWidget(view_);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
}

void TReportViewer::SetReport(TQuickRep* report) {
    report_ = report;
    page_ = 0;
    ShowPage(1);
}

void TReportViewer::SetZoomSetting(TZoomSetting setting) {
    zoomSetting_ = setting;
    Rezoom();
}

void TReportViewer::SetZoomPercentage(int percentage) {
    zoomPercentage_ = percentage;
    SetZoomSetting(TZoomSetting::zsPercentage);
}

void TReportViewer::SetDeadSpace(int pixels) {
    deadSpace_ = pixels;
    Rezoom();
}

void TReportViewer::SetPageColor(const QColor& color) {
    view_->PageColor = color;
    view_->update();
}

int TReportViewer::PageCount() const { return report_ ? report_->PageCount() : 0; }

void TReportViewer::GotoPage(int page) { ShowPage(std::clamp(page, 1, std::max(1, PageCount()))); }

QString TReportViewer::Status() const {
    return QStringLiteral("Página %1 de %2").arg(page_).arg(PageCount());
}

void TReportViewer::Print() {
    if (report_) report_->PrintPages();
}

void TReportViewer::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    if (zoomSetting_ != TZoomSetting::zsPercentage) Rezoom();
}

void TReportViewer::ShowPage(int page) {
    const int shown = PageCount() == 0 ? 0 : page;
    view_->Page = shown ? &report_->Pages()[size_t(shown - 1)] : nullptr;
    Rezoom();
    verticalScrollBar()->setValue(0);
    if (shown == page_) return;
    page_ = shown;
    if (OnPageChange) OnPageChange(this);
    if (OnStatusChange) OnStatusChange(this);
}

qreal TReportViewer::Scale() const {
    const QSizeF page = report_ ? report_->PaperSize() : QSizeF(794, 1123);
    const QSizeF room = QSizeF(maximumViewportSize()) - QSizeF(2 * deadSpace_, 2 * deadSpace_);
    switch (zoomSetting_) {
    case TZoomSetting::zsPageWidth:
        // Fitted to its width the page is taller than the window.
        return std::max(0.05, (room.width() - verticalScrollBar()->sizeHint().width()) / page.width());
    case TZoomSetting::zsWholePage:
        return std::max(0.05, std::min(room.width() / page.width(), room.height() / page.height()));
    case TZoomSetting::zsPercentage: break;
    }
    return zoomPercentage_ / 100.0;
}

void TReportViewer::Rezoom() {
    const QSizeF page = report_ ? report_->PaperSize() : QSizeF();
    view_->Scale = Scale();
    view_->DeadSpace = deadSpace_;
    view_->resize((page * view_->Scale).toSize() + QSize(2 * deadSpace_, 2 * deadSpace_));
    view_->update();
}

// ---------------------------------------------------------------- preview window

namespace {

QToolButton* Button(QWidget* parent, const QString& caption, std::function<void()> action) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, b, [action] { Guarded(action); });
    return b;
}

}  // namespace

void ShowReportPreview(TQuickRep& report) {
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QStringLiteral("ReportPreview"));
    window.setWindowTitle(report.ReportTitle.isEmpty() ? QStringLiteral("Visualização") : report.ReportTitle);
    auto* viewer = new TReportViewer(&window);
    auto* status = new QLabel(&window);
    auto* zoom = new QComboBox(&window);
    const std::pair<const char*, std::function<void()>> zooms[] = {
        {"Largura da Página", [viewer] { viewer->SetZoomSetting(TZoomSetting::zsPageWidth); }},
        {"Página Inteira", [viewer] { viewer->SetZoomSetting(TZoomSetting::zsWholePage); }},
        {"100%", [viewer] { viewer->SetZoomPercentage(100); }},
    };
    for (const auto& [caption, apply] : zooms) zoom->addItem(QString::fromUtf8(caption));
    QObject::connect(zoom, &QComboBox::activated, &window, [&zooms](int i) { Guarded(zooms[i].second); });
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), &window);
    zoomLabel->setBuddy(zoom);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button(&window, QStringLiteral("&Primeira"), [viewer] { viewer->FirstPage(); }));
    bar->addWidget(Button(&window, QStringLiteral("&Anterior"), [viewer] { viewer->PriorPage(); }));
    bar->addWidget(Button(&window, QStringLiteral("Pró&xima"), [viewer] { viewer->NextPage(); }));
    bar->addWidget(Button(&window, QStringLiteral("Ú&ltima"), [viewer] { viewer->LastPage(); }));
    bar->addWidget(zoomLabel);
    bar->addWidget(zoom);
    bar->addWidget(Button(&window, QStringLiteral("&Imprimir"), [viewer] { viewer->Print(); }));
    bar->addWidget(Button(&window, QStringLiteral("&Fechar"), [&window] { window.accept(); }));
    bar->addStretch();
    bar->addWidget(status);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(bar);
    layout->addWidget(viewer);
    viewer->OnStatusChange = [viewer, status](QObject*) { status->setText(viewer->Status()); };
    viewer->SetZoomSetting(TZoomSetting::zsPageWidth);
    viewer->SetReport(&report);
    Maximize(window);
    window.exec();
}

// ---------------------------------------------------------------- without a screen

namespace {

QString FreePdfPath(const QDir& folder, const QString& name) {
    QString path = folder.absoluteFilePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n) path = folder.absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(name).arg(n));
    return path;
}

}  // namespace

QString PreviewUnattended(const TQuickRep& report, const QString& folder) {
    std::printf("[preview] %s: %d page(s)\n", qPrintable(report.ReportTitle), report.PageCount());
    if (folder.trimmed().isEmpty() || report.PageCount() == 0) return {};
    const QDir dir(folder);
    if (!dir.exists()) throw EInOutError(QStringLiteral("A pasta de relatórios \"%1\" não existe.").arg(folder));
    const QString path = FreePdfPath(dir, report.Name.isEmpty() ? QStringLiteral("Relatorio") : report.Name);
    report.ExportPdf(path);
    std::printf("[preview] written to %s\n", qPrintable(path));
    return path;
}
