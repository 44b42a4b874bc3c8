#pragma once
// The small control builders the credit form's header and tabs share.

#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"

#include <QBoxLayout>

inline TDBText* TextoAzul(QWidget* pai, const char* nome) {
    auto* t = Named(new TDBText(pai), nome);
    t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    return t;
}

inline TSpeedButton* Botao(QWidget* pai, const char* nome, const QString& legenda, TNotifyEvent clique) {
    auto* b = Named(new TSpeedButton(pai), nome);
    b->SetCaption(legenda);
    b->OnClick = std::move(clique);
    return b;
}

// A caption whose "&" marks the key that takes the focus to the control.
inline TLabel* Rotulo(const QString& legenda, QWidget* controle) {
    TLabel* l = NewLabel(legenda, controle->parentWidget());
    l->setBuddy(controle);
    return l;
}

// The controls in a row, left to right, pushed to the left.
inline QHBoxLayout* Fileira(std::initializer_list<QWidget*> controles) {
    auto* linha = new QHBoxLayout;
    for (QWidget* c : controles) linha->addWidget(c);
    linha->addStretch();
    return linha;
}

// A tab: its search row, its grid with the buttons beside it, and the
// "Total" line under them.
inline TDBText* MontaAba(QWidget* aba, QLayout* busca, QWidget* grade, std::initializer_list<QWidget*> botoes,
                         const char* total) {
    auto* layout = new QVBoxLayout(aba);
    if (busca) layout->addLayout(busca);
    auto* meio = new QHBoxLayout;
    meio->addWidget(grade, 1);
    auto* lado = new QVBoxLayout;
    for (QWidget* b : botoes) lado->addWidget(b);
    lado->addStretch();
    meio->addLayout(lado);
    layout->addLayout(meio, 1);
    auto* texto = TextoAzul(aba, total);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(NewLabel(QStringLiteral("Total")));
    rodape->addWidget(texto);
    layout->addLayout(rodape);
    return texto;
}
