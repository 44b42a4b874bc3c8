#include "frame/forms/ToolBarPanel.h"

TToolBarPanel TToolBarPanel::Build(QWidget* form, QSize buttonSize, QWidget*& clientArea) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TToolBarPanel p;
    p.Panel_ToolBar = Named(new TPanel(form), "Panel_ToolBar");
    p.Panel_ToolBar->setFixedHeight(37);
    auto* bar = new QVBoxLayout(p.Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    p.Panel_TopToolBar = Named(new TPanel(p.Panel_ToolBar), "Panel_TopToolBar");
    p.Panel_TopToolBar->setFixedHeight(5);
    p.ToolBar1 = Named(new TToolBar(p.Panel_ToolBar, buttonSize), "ToolBar1");
    p.ToolBar1->setFixedHeight(29);
    p.Bevel_Panel = Named(new TBevel(p.Panel_ToolBar), "Bevel_Panel");
    p.Bevel_Panel->setFixedHeight(3);
    bar->addWidget(p.Panel_TopToolBar);
    bar->addWidget(p.ToolBar1);
    bar->addWidget(p.Bevel_Panel);
    layout->addWidget(p.Panel_ToolBar);

    clientArea = new QWidget(form);
    clientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(clientArea, 1);
    return p;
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
