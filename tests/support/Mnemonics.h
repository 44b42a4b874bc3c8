#pragma once
// The mnemonics of a form, the letter after "&" in the captions of its
// controls, as the user meets them: the controls shown together, with each
// page of each page control in turn.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMultiMap>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

// The mnemonic of a caption, lower case; none without one ("&&" is an ampersand).
inline QChar Mnemonic(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toLower();
        ++i;
    }
    return {};
}

// Every caption with a mnemonic among the controls the form shows now, by letter.
inline QMultiMap<QChar, QString> MnemonicsShown(QWidget& form) {
    QMultiMap<QChar, QString> captions;
    const auto add = [&](const QString& caption) {
        if (const QChar m = Mnemonic(caption); !m.isNull()) captions.insert(m, caption);
    };
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    }
    return captions;
}

// One line a view of the form ("page: the captions, by letter"), and the
// letters two captions share in a view, each with its captions.
struct TMnemonicos {
    QStringList views, repeats;
};
inline TMnemonicos FormMnemonics(QWidget& form) {
    TMnemonicos result;
    const auto view = [&](const QString& name) {
        const QMultiMap<QChar, QString> captions = MnemonicsShown(form);
        QStringList listed;
        for (const QChar letter : captions.uniqueKeys()) {
            const QStringList same = captions.values(letter);
            listed << QString(letter) + "=" + same.join(u'/');
            if (same.size() > 1) result.repeats << name + ": " + QString(letter) + " " + same.join(", ");
        }
        result.views << name + ": " + listed.join(' ');
    };
    const QList<QTabWidget*> pages = form.findChildren<QTabWidget*>();
    if (pages.isEmpty()) view(form.objectName());
    for (QTabWidget* p : pages) {
        const int current = p->currentIndex();
        for (int i = 0; i < p->count(); ++i) {
            p->setCurrentIndex(i);
            view(form.objectName() + "/" + p->tabText(i));
        }
        p->setCurrentIndex(current);
    }
    return result;
}
