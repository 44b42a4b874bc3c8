#pragma once
// The captions a form cuts: each text of a button, a box, a label, a group,
// a tab, a grid's title or a masked edit read against the width its control
// has, as the form is shown and with each page of each page control in turn.

#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <utility>

// The caption as shown: "&" marks the mnemonic, "&&" is an ampersand.
inline QString Shown(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    return caption.replace(u'\x01', u'&');
}

// The pixels a control's caption needs beside the room it has; 0 when it has no caption.
inline int NeededWidth(const QWidget& w) {
    const QFontMetrics fm = w.fontMetrics();
    const int margin = w.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &w);
    if (const auto* b = qobject_cast<const QPushButton*>(&w))
        return b->text().isEmpty() ? 0 : fm.horizontalAdvance(Shown(b->text())) + 2 * margin;
    if (const auto* b = qobject_cast<const QToolButton*>(&w);
        b && b->toolButtonStyle() == Qt::ToolButtonTextOnly && b->icon().isNull())
        return b->text().isEmpty() ? 0 : fm.horizontalAdvance(Shown(b->text())) + margin;
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w))
        return static_cast<const QAbstractButton&>(w).text().isEmpty() ? 0 : w.sizeHint().width();
    if (const auto* l = qobject_cast<const QLabel*>(&w); l && !l->wordWrap() && l->pixmap().isNull())
        return l->text().isEmpty() || Qt::mightBeRichText(l->text()) ? 0 : l->sizeHint().width();
    // A masked edit's text is as long as its mask: none of it may scroll away.
    if (const auto* e = qobject_cast<const QLineEdit*>(&w); e && !e->inputMask().isEmpty())
        return fm.horizontalAdvance(e->displayText()) + 16 +
               (e->actions().isEmpty() ? 0 : w.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &w));
    if (const auto* g = qobject_cast<const QGroupBox*>(&w))
        return g->title().isEmpty() ? 0 : fm.horizontalAdvance(Shown(g->title())) + 2 * margin;
    return 0;
}

// One line a cut caption: where it is, the caption, the pixels it needs and has.
inline QStringList CutCaptionsShown(QWidget& form) {
    QStringList cut;
    const auto note = [&](const QWidget& w, const QString& caption, int needs, int has) {
        if (needs > has)
            cut << QStringLiteral("%1/%2 \"%3\": needs %4, has %5")
                       .arg(form.objectName(), w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className())
                                                                        : w.objectName(),
                            caption)
                       .arg(needs)
                       .arg(has);
    };
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form)) continue;
        if (const int needs = NeededWidth(*w)) {
            QString caption;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
            else if (auto* e = qobject_cast<QLineEdit*>(w)) caption = e->displayText();
            note(*w, Shown(caption), needs, w->width());
        }
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            const int space = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i)) continue;
                const QRect tab = t->tabRect(i).intersected(t->rect());  // a tab scrolled off is cut
                note(*t, Shown(t->tabText(i)), t->fontMetrics().horizontalAdvance(Shown(t->tabText(i))) + space, tab.width());
            }
        }
        if (auto* grid = qobject_cast<QTableView*>(w)) {
            QHeaderView* h = grid->horizontalHeader();
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c)) continue;
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                note(*grid, title, h->fontMetrics().horizontalAdvance(title) + 2 * margin, h->sectionSize(c));
            }
        }
    }
    return cut;
}

// As the form is shown, with every page of its page controls. A form not
// yet shown is shown without its show handler, which wants what its caller
// gives it.
inline QStringList CutCaptions(QWidget& form) {
    const bool shown = form.isVisible();
    auto* own = dynamic_cast<TForm*>(&form);
    const std::function<void()> onShow = own ? std::exchange(own->OnShow, {}) : std::function<void()>();
    form.show();
    if (own) own->OnShow = onShow;
    QCoreApplication::sendPostedEvents();
    QStringList cut;
    const QList<QTabWidget*> pages = form.findChildren<QTabWidget*>();
    if (pages.isEmpty()) cut = CutCaptionsShown(form);
    for (QTabWidget* p : pages) {
        const int current = p->currentIndex();
        for (int i = 0; i < p->count(); ++i) {
            p->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents();
            for (const QString& c : CutCaptionsShown(form))
                if (!cut.contains(c)) cut << c;
        }
        p->setCurrentIndex(current);
    }
    if (!shown) form.hide();
    return cut;
}
