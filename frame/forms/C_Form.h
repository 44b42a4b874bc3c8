#pragma once
// The sizeable window most forms descend from: a close button and an Esc
// menu item, and Enter as Tab (in a data-aware grid, the next column).

#include "frame/forms/C_Global_Form.h"

class TF_Single_Form : public TF_Global_Form {
public:
    explicit TF_Single_Form(QWidget* owner = nullptr);

    TPopupMenu* PopupMenu3;
    TMenuItem* Sair1;
    TSpeedButton* B_Sair;

    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate();
    void FormDestroy() {}
    void FormKeyPress(QChar& Key);
    void FormShow() {}
};
