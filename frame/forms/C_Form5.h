#pragma once
// The sizeable window of the newer forms: a close button and an Esc menu
// item, and Enter as Tab, except in a memo, where Enter is a new line.

#include "frame/forms/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);

    TSpeedButton* B_Sair;
    TPopupMenu* PopupMenu3;
    TMenuItem* Sair1;

    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate();
    void FormDestroy() {}
    void FormKeyPress(QChar& Key);
    void FormShow() {}
};
