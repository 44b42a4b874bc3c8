#pragma once
// The white tool bar across the top of the library's forms.

#include "platform/ui/Controls.h"

#include <QVBoxLayout>

struct TToolBarPanel {
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;

    // Puts the panel at the top of the form and gives the area below it.
    static TToolBarPanel Build(QWidget* form, QSize buttonSize, QWidget*& clientArea);
};

// Builds the panel on a form and hands the form its members of the same names.
template <typename Form>
void BuildToolBarPanel(Form& form, QSize buttonSize) {
    const TToolBarPanel bar = TToolBarPanel::Build(&form, buttonSize, form.ClientArea);
    form.Panel_ToolBar = bar.Panel_ToolBar;
    form.Panel_TopToolBar = bar.Panel_TopToolBar;
    form.ToolBar1 = bar.ToolBar1;
    form.Bevel_Panel = bar.Bevel_Panel;
}

// A tool-bar button with its caption; a click runs the handler.
TSpeedButton* AddToolButton(TToolBar* bar, const char* name, const QString& caption, TNotifyEvent onClick);

// A window of the fixed plain forms made sizeable, with the minimise button.
void MakeSizeable(QWidget* form, QSize size);

// Navy bold, as the close buttons are.
void StyleCloseButton(QWidget* button);
