#include "platform/report/ReportPages.h"

#include "platform/ui/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <map>

namespace {

// Point sizes are of the report's 96 dpi: the painter's scale already
// enlarges them for the device.
QFont DeviceFont(QFont font, const QPaintDevice& device) {
    if (font.pixelSize() <= 0) font.setPointSizeF(font.pointSizeF() * 96.0 / device.logicalDpiY());
    return font;
}

// The library's own face, so that a text measures alike on every machine,
// unhinted: its glyphs keep their proportions at every resolution, so that
// a text measured at 96 dpi fits its box on the printer too.
QFont Unhinted(const QFont& asked) {
    QFont font = LibraryFont(asked);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct TItemPainter {
    QPainter& p;
    // Line by line at the spacing the layout measured, so that a wrapped
    // text takes the height its box was given: the painter's own spacing
    // is rounded on the device and cut the last line.
    void operator()(const TPageText& t) const {
        p.setFont(DeviceFont(Unhinted(t.Font), *p.device()));
        p.setPen(Qt::black);
        const qreal espaco = LineHeight(t.Font);
        QRectF linha = t.Rect;
        for (const QString& texto : t.Text.split(u'\n')) {
            p.drawText(linha, int(t.Alignment | Qt::AlignTop), texto);
            linha.setTop(linha.top() + espaco);
        }
    }
    void operator()(const TPageLine& l) const {
        p.setPen(QPen(l.Color, 1));
        p.drawLine(l.Line);
    }
    void operator()(const TPageBox& b) const {
        p.setPen(b.Pen.isValid() ? QPen(b.Pen, 1) : QPen(Qt::NoPen));
        p.setBrush(b.Brush.isValid() ? QBrush(b.Brush) : QBrush(Qt::NoBrush));
        p.drawRect(b.Rect);
    }
    void operator()(const TPageImage& i) const { p.drawImage(i.Rect, i.Image); }
};

}  // namespace

void PaintPage(QPainter& painter, const TReportPage& page, qreal scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(0, 0), page.Size));
    for (const TPageItem& item : page.Items) std::visit(TItemPainter{painter}, item);
    painter.restore();
}

QString PageText(const TReportPage& page) {
    std::map<int, std::vector<const TPageText*>> lines;
    for (const TPageItem& item : page.Items)
        if (const auto* t = std::get_if<TPageText>(&item); t && !t->Text.isEmpty()) lines[qRound(t->Rect.top())].push_back(t);
    QStringList out;
    for (auto& [top, texts] : lines) {
        std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->Rect.left() < b->Rect.left(); });
        QStringList line;
        for (const TPageText* t : texts) line << t->Text;
        out << line.join(u'\t');
    }
    return out.join(u'\n');
}

const QPaintDevice& ReportDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);  // 96 dpi
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

QStringList WrapText(const QString& text, const QFont& font, qreal width) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, Unhinted(font), const_cast<QPaintDevice*>(&ReportDevice()));
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

qreal TextWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(Unhinted(font), &ReportDevice()).horizontalAdvance(text);
}

qreal LineHeight(const QFont& font) { return QFontMetricsF(Unhinted(font), &ReportDevice()).lineSpacing(); }
