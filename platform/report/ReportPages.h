#pragma once
// A report laid out: pages of items placed in report pixels (96 per inch)
// from the paper's top left corner. The same pages are painted on screen,
// printer, PDF and images, and read back as text.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <variant>
#include <vector>

class QPaintDevice;
class QPainter;

// Text lines separated by '\n', clipped to the rectangle.
struct TPageText {
    QRectF Rect;
    QString Text;
    QFont Font;
    Qt::Alignment Alignment;
};

struct TPageLine {
    QLineF Line;
    QColor Color = Qt::black;
};

// An outline, a fill or both; an invalid colour leaves that part out.
struct TPageBox {
    QRectF Rect;
    QColor Pen;
    QColor Brush;
};

// Drawn scaled into the rectangle.
struct TPageImage {
    QRectF Rect;
    QImage Image;
};

using TPageItem = std::variant<TPageText, TPageLine, TPageBox, TPageImage>;

struct TReportPage {
    QSizeF Size;
    std::vector<TPageItem> Items;
};

// Paints the page's items; scale maps report pixels to the painter's.
void PaintPage(QPainter& painter, const TReportPage& page, qreal scale);

// The page's texts in reading order: one line per top, left to right,
// texts of one line separated by a tab.
QString PageText(const TReportPage& page);

// Texts are measured as on a 96 dpi device, whatever they are painted on.
const QPaintDevice& ReportDevice();
QStringList WrapText(const QString& text, const QFont& font, qreal width);
qreal TextWidth(const QString& text, const QFont& font);
qreal LineHeight(const QFont& font);
