#pragma once
// A small OK/Cancel dialog. Both buttons only close it, so a modal run ends
// with Cancel either way: a descendant notes OK in its own handler before
// calling B_OKClick.

#include "frame/forms/ToolBarPanel.h"
#include "platform/ui/Form.h"

class TFilter : public TForm, public TToolBarPanel {
public:
    explicit TFilter(QWidget* owner = nullptr);

    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void FormKeyPress(QChar& Key);
};
