#pragma once
// The plain window of the newer forms: as the first one, with a separator
// strip on the tool bar.

#include "frame/forms/ToolBarPanel.h"
#include "platform/ui/Form.h"

class TF_Global_Form5 : public TForm, public TToolBarPanel {
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    TPanel* Panel_Separator_1;
};
