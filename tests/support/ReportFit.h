#pragma once
// What a laid-out page would show wrong: a text cut by its box (a line
// wider than the box, or more lines than it is high), and two texts side
// by side closer than a millimetre or over one another.

#include "platform/report/ReportPages.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

inline QStringList TextosMalPostos(const TReportPage& pagina) {
    QStringList faltas;
    std::vector<std::pair<QRectF, QString>> tintas;  // where each text is painted
    for (const TPageItem& item : pagina.Items) {
        const auto* t = std::get_if<TPageText>(&item);
        if (!t || t->Text.isEmpty()) continue;
        const QStringList linhas = t->Text.split(u'\n');
        qreal largura = 0;
        // Blanks at either end paint nothing.
        for (const QString& linha : linhas) largura = std::max(largura, TextWidth(linha.trimmed(), t->Font));
        const qreal altura = linhas.size() * LineHeight(t->Font);
        if (largura > t->Rect.width() + 0.5 || altura > t->Rect.height() + 0.5) faltas << "cut: " + t->Text;
        QRectF tinta(t->Rect.topLeft(), QSizeF(largura, altura));
        if (t->Alignment & Qt::AlignRight) tinta.moveRight(t->Rect.right());
        else if (t->Alignment & Qt::AlignHCenter) tinta.moveLeft(t->Rect.left() + (t->Rect.width() - largura) / 2);
        tintas.emplace_back(tinta, t->Text);
    }
    const qreal milimetro = 96 / 25.4;
    for (size_t i = 0; i < tintas.size(); ++i)
        for (size_t j = i + 1; j < tintas.size(); ++j) {
            const auto& [a, ta] = tintas[i];
            const auto& [b, tb] = tintas[j];
            // Side by side: sharing at least half the height of the lower one.
            if (std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) < std::min(a.height(), b.height()) / 2) continue;
            if (std::max(b.left() - a.right(), a.left() - b.right()) < milimetro) faltas << ta + " | " + tb;
        }
    return faltas;
}
