#pragma once
// The plain window of the library: the white tool bar across the top and
// a close handler.

#include "frame/forms/ToolBarPanel.h"
#include "platform/ui/Form.h"

class TF_Global_Form : public TForm, public TToolBarPanel {
public:
    explicit TF_Global_Form(QWidget* owner = nullptr);

    // Where descendants place their controls, below the tool bar.

    void B_SairClick(QObject* Sender);
};
