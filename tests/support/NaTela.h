#pragma once
// What of a window passes the screen it is shown on: the window larger than
// the screen's available area as it opens, or grown when a page of one of
// its page controls is shown. Each problem is a line naming the window. A
// maximized one is as large as the window manager makes it (the offscreen
// platform leaves its frame around the whole area).

#include "platform/ui/Form.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <utility>

inline QString Tamanho(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

inline QStringList ForaDaTela(QWidget& janela) {
    const bool jaVisivel = janela.isVisible();
    // Shown without its show step, which needs what its opener gives it.
    auto* propria = dynamic_cast<TForm*>(&janela);
    const std::function<void()> aoMostrar = propria ? std::exchange(propria->OnShow, {}) : std::function<void()>();
    janela.show();
    if (propria) propria->OnShow = aoMostrar;
    QCoreApplication::sendPostedEvents();
    QStringList problemas;
    const QString nome = janela.objectName().isEmpty() ? janela.windowTitle() : janela.objectName();
    const QRect tela = janela.screen()->availableGeometry();
    const QSize aberta = janela.frameGeometry().size();
    if (!janela.isMaximized() && (aberta.width() > tela.width() || aberta.height() > tela.height()))
        problemas << QStringLiteral("%1 abre com %2, maior que a tela de %3").arg(nome, Tamanho(aberta), Tamanho(tela.size()));
    for (QTabWidget* abas : janela.findChildren<QTabWidget*>()) {
        const int atual = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->isTabVisible(i)) continue;
            abas->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents();
            if (janela.frameGeometry().size() != aberta)
                problemas << QStringLiteral("%1 passa de %2 a %3 na aba \"%4\"")
                                 .arg(nome, Tamanho(aberta), Tamanho(janela.frameGeometry().size()), abas->tabText(i));
        }
        abas->setCurrentIndex(atual);
    }
    if (!jaVisivel) janela.hide();
    return problemas;
}

// The cells of a grid, from a column on, whose text is wider than its column.
inline QStringList TextosCortados(const QTableView& grade, int primeira = 0) {
    const int margens = 2 * (grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1);
    QStringList cortados;
    for (int c = primeira; c < grade.model()->columnCount(); ++c)
        for (int r = 0; r < grade.model()->rowCount(); ++r) {
            const QString texto = grade.model()->index(r, c).data().toString();
            if (!grade.isColumnHidden(c) && grade.fontMetrics().horizontalAdvance(texto) + margens > grade.columnWidth(c))
                cortados << texto;
        }
    return cortados;
}
