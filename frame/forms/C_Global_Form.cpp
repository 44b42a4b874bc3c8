#include "frame/forms/C_Global_Form.h"

TF_Global_Form::TF_Global_Form(QWidget* owner) : TForm(owner) {
    BuildToolBar(this, QSize(70, 26));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    setFixedSize(400, 212);
}

void TF_Global_Form::B_SairClick(QObject*) { Close(); }
