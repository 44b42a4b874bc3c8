#pragma once
// Presses what a user can reach in a window: its buttons, tool buttons and
// boxes, its menu actions and its grids' double-click, on every tab page,
// each through the handler guard as a click is. A modal window the press
// opens is answered: a search picks its first row, any other is cancelled.
// Whatever the database refused on the way is told.

#include "frame/forms/DialogoPesquisa.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <functional>

// A control by its name, and the tab page it lies on (none: -1).
struct TPressionavel {
    QString nome, abas;
    int pagina = -1;
};

// The window's grids: a grid has no meta-object of its own for findChildren to tell it by.
inline QList<TDataGrid*> Grades(QWidget& janela, const QString& nome = {}) {
    QList<TDataGrid*> grades;
    for (QWidget* w : janela.findChildren<QWidget*>(nome))
        if (auto* g = dynamic_cast<TDataGrid*>(w)) grades << g;
    return grades;
}

// The menu actions a user reaches in the window as it is: the window's own,
// and those of the menus of its controls in sight.
inline QList<TMenuItem*> Acoes(QWidget& janela) {
    QList<QAction*> acoes = janela.actions();
    for (QWidget* w : janela.findChildren<QWidget*>())
        if (w->window() == &janela && w->isVisible())
            if (auto* menu = qobject_cast<QMenu*>(w->property("TPopupMenu").value<QObject*>())) acoes << menu->actions();
    QList<TMenuItem*> itens;
    for (QAction* a : acoes)
        if (auto* item = dynamic_cast<TMenuItem*>(a); item && item->isVisible() && item->isEnabled() && item->OnClick) itens << item;
    return itens;
}

// The controls a user can press in the window as it is, on each tab page.
inline QList<TPressionavel> Pressionaveis(QWidget& janela) {
    QList<TPressionavel> lista;
    QSet<QString> vistos;
    // A window's child forms are windows of their own.
    const auto poe = [&](const QObject* controle, const QString& abas, int pagina) {
        const QWidget* w = qobject_cast<const QWidget*>(controle);
        if (w && w->window() != &janela) return;
        if (!controle->objectName().isEmpty() && !vistos.contains(controle->objectName()))
            lista.append({controle->objectName(), abas, pagina});
        vistos << controle->objectName();
    };
    const auto colhe = [&](const QString& abas, int pagina) {
        for (QAbstractButton* b : janela.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled()) poe(b, abas, pagina);
        for (TMenuItem* a : Acoes(janela)) poe(a, abas, pagina);
        for (TDataGrid* g : Grades(janela))
            if (g->isVisible() && g->OnDblClick) poe(g, abas, pagina);
    };
    colhe({}, -1);
    for (QTabWidget* abas : janela.findChildren<QTabWidget*>())
        for (int i = 0; i < abas->count(); ++i)
            if (abas->isTabEnabled(i)) {
                abas->setCurrentIndex(i);
                colhe(abas->objectName(), i);
            }
    return lista;
}

// Cancels the modal window, closed even when it asks to stay open.
inline void Dispensa(TForm& modal) {
    modal.SetModalResult(mrCancel);
    if (modal.isVisible()) modal.done(mrCancel);
}

inline TMenuItem* AcaoChamada(QWidget& janela, const QString& nome) {
    for (TMenuItem* a : Acoes(janela))
        if (a->objectName() == nome) return a;
    return nullptr;
}

// What a press met: the database's refusals, and the searches' picks.
struct TPressao {
    QStringList falhas, escolhas;
};

// Presses the control of the window, on its tab page brought to the front;
// a search it opens is handed to `naBusca` first, when given.
inline TPressao Pressiona(QWidget& janela, const TPressionavel& p,
                          const std::function<void(TDialogoPesquisa&)>& naBusca = {}) {
    TPressao pressao;
    SetExceptionHandler([&](const std::exception& e) {
        if (dynamic_cast<const EDatabaseError*>(&e)) pressao.falhas << ExceptionMessage(e);
    });
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* aberta = QApplication::activeModalWidget();
        if (!aberta || aberta == &janela || !aberta->isVisible()) return;
        auto* modal = dynamic_cast<TForm*>(aberta);
        if (!modal) {
            aberta->close();  // a preview, say
            return;
        }
        auto* busca = dynamic_cast<TDialogoPesquisa*>(modal);
        if (!busca) return Dispensa(*modal);
        if (naBusca) naBusca(*busca);
        Guarded([&] {
            if (!busca->Query->Active() || busca->Query->IsEmpty()) busca->Pesquisar1->Click();
        });
        if (busca->Query->Active() && !busca->Query->IsEmpty()) {
            busca->Query->First();
            pressao.escolhas << busca->Query->Fields(0).AsString();
            Guarded([&] { busca->B_OK->Click(); });
        }
        if (busca->isVisible()) Dispensa(*busca);
    });
    vigia.start();
    if (p.pagina >= 0) janela.findChild<QTabWidget*>(p.abas)->setCurrentIndex(p.pagina);
    if (auto* b = janela.findChild<QAbstractButton*>(p.nome)) b->click();
    else if (TMenuItem* a = AcaoChamada(janela, p.nome)) a->trigger();
    else if (const auto g = Grades(janela, p.nome); !g.isEmpty()) Guarded([&] { g[0]->OnDblClick(g[0]); });
    else pressao.falhas << QStringLiteral("no control ") + p.nome;
    QCoreApplication::processEvents();
    SetExceptionHandler({});
    return pressao;
}
