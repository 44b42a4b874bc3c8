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

// A window of the fixed plain forms made sizeable, with the minimise button.
void MakeSizeable(QWidget* form, QSize size);

// Navy bold, as the close buttons are.
void StyleCloseButton(QWidget* button);
