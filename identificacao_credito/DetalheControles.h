#pragma once
// The small control builders the credit form's header and tabs share.

#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

#include <QBoxLayout>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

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

// A search row's quick settlement ("&Baixar") and detailed one ("Baixar(&Detalhes)").
inline std::pair<TSpeedButton*, TSpeedButton*> BotoesDeBaixa(QWidget* aba, const char* nomeBaixar, TNotifyEvent baixar,
                                                             const char* nomeDetalhes, TNotifyEvent detalhes) {
    return {Botao(aba, nomeBaixar, QStringLiteral("&Baixar"), std::move(baixar)),
            Botao(aba, nomeDetalhes, QStringLiteral("Baixar(&Detalhes)"), std::move(detalhes))};
}

// A button beside a tab's grid and the item of the grid's menu that clicks
// it; an item with ItemClica false clicks nothing.
struct TBotaoDaGrade {
    TSpeedButton** Botao;
    const char* Nome;
    const char* Legenda;
    TNotifyEvent Clique;
    TMenuItem** Item;
    const char* NomeItem;
    const char* LegendaItem;
    QKeySequence Atalho;
    bool ItemClica = true;
};

// The rows of a tab: a read-only grid on the dataset, its two buttons and
// the grid's menu; with DuploClique a double click clicks the first button.
struct TGradeDaAba {
    TDBGrid** Grade;
    const char* Nome;
    std::vector<TGridColumn> Colunas;
    TDataSet* Dados;
    TPopupMenu** Menu;
    const char* NomeMenu;
    std::array<TBotaoDaGrade, 2> Botoes;
    bool DuploClique;
};

// The columns of a tab's settlements; the key, the number and the customer are the tab's own.
inline std::vector<TGridColumn> ColunasDasBaixas(const char* chave, TGridColumn numero, TGridColumn cliente) {
    return {GridColumn(chave, "Chave", 56), std::move(numero),
            GridColumn("CODIGO_ESPECIE", "Espécie", 45), std::move(cliente),
            GridColumn("VALOR_BRUTO", "Bruto", 83), GridColumn("ACRESCIMOS", "Acréscimos"),
            GridColumn("DESCONTOS", "Descontos", 62), GridColumn("VALOR_LIQUIDO", "Líquido", 83)};
}

// The "Modifica" (Enter) and "Exclui" (Ctrl+Del) beside a tab's settlements.
inline TBotaoDaGrade Modifica(TSpeedButton** botao, const char* nome, TNotifyEvent clique, TMenuItem** item, const char* nomeItem,
                              bool itemClica = true) {
    return {botao, nome, "Modifica", std::move(clique), item, nomeItem, "&Modifica", QKeySequence(Qt::Key_Return), itemClica};
}
inline TBotaoDaGrade Exclui(TSpeedButton** botao, const char* nome, TNotifyEvent clique, TMenuItem** item, const char* nomeItem) {
    return {botao, nome, "Exclui", std::move(clique), item, nomeItem, "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)};
}

inline void MontaGrade(QWidget* form, QWidget* aba, const TGradeDaAba& g) {
    TDBGrid* grade = *g.Grade = Named(new TDBGrid(aba), g.Nome);
    grade->ReadOnly = true;
    grade->Columns = g.Colunas;
    grade->SetDataSet(g.Dados);
    for (const TBotaoDaGrade& b : g.Botoes) *b.Botao = Botao(aba, b.Nome, QString::fromUtf8(b.Legenda), b.Clique);
    if (g.DuploClique) grade->OnDblClick = [primeiro = *g.Botoes[0].Botao](QObject*) { primeiro->Click(); };
    TPopupMenu* menu = *g.Menu = Named(new TPopupMenu(form, false), g.NomeMenu);
    for (const TBotaoDaGrade& b : g.Botoes) {
        TMenuItem* item = *b.Item = menu->Add(b.NomeItem, QString::fromUtf8(b.LegendaItem), b.Atalho);
        if (b.ItemClica) item->OnClick = [botao = *b.Botao](QObject*) { botao->Click(); };
    }
    menu->AttachTo(grade);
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
