#include "frame/forms/ToolBarPanel.h"

void TToolBarPanel::BuildToolBar(QWidget* form, QSize buttonSize) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = Named(new TPanel(form), "Panel_ToolBar");
    Panel_ToolBar->setFixedHeight(37);
    auto* bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Panel_TopToolBar = Named(new TPanel(Panel_ToolBar), "Panel_TopToolBar");
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = Named(new TToolBar(Panel_ToolBar, buttonSize), "ToolBar1");
    ToolBar1->setFixedHeight(29);
    Bevel_Panel = Named(new TBevel(Panel_ToolBar), "Bevel_Panel");
    Bevel_Panel->setFixedHeight(3);
    bar->addWidget(Panel_TopToolBar);
    bar->addWidget(ToolBar1);
    bar->addWidget(Bevel_Panel);
    layout->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(form);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);
}

void StyleCloseButton(QWidget* button) {
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(p);
}

void MakeSizeable(QWidget* form, QSize size) {
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->resize(size);
    form->setWindowFlags(form->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
}

TSpeedButton* AddToolButton(TToolBar* bar, const char* name, const QString& caption, TNotifyEvent onClick) {
    TSpeedButton* button = bar->Add(Named(new TSpeedButton(bar), name));
    button->SetCaption(caption);
    button->OnClick = std::move(onClick);
    return button;
}
