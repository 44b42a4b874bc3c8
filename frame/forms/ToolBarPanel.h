#pragma once
// The white tool bar across the top of the library's forms.

#include "platform/ui/Controls.h"

#include <QVBoxLayout>

// A form with the bar derives from it: its members keep the forms' names.
struct TToolBarPanel {
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    QWidget* ClientArea;  // below the bar

    // Puts the panel at the top of the form.
    void BuildToolBar(QWidget* form, QSize buttonSize);
};

// A tool-bar button with its caption; a click runs the handler.
TSpeedButton* AddToolButton(TToolBar* bar, const char* name, const QString& caption, TNotifyEvent onClick);

// A window of the fixed plain forms made sizeable, with the minimise button.
void MakeSizeable(QWidget* form, QSize size);

// Navy bold, as the close buttons are.
void StyleCloseButton(QWidget* button);
