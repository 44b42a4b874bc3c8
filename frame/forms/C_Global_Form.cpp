#include "frame/forms/C_Global_Form.h"

TF_Global_Form::TF_Global_Form(QWidget* owner) : TForm(owner) {
    const TToolBarPanel bar = TToolBarPanel::Build(this, QSize(70, 26), ClientArea);
    Panel_ToolBar = bar.Panel_ToolBar;
    Panel_TopToolBar = bar.Panel_TopToolBar;
    ToolBar1 = bar.ToolBar1;
    Bevel_Panel = bar.Bevel_Panel;
    SetCaption(QStringLiteral("<Inserir um Título>"));
    setFixedSize(400, 212);
}

void TF_Global_Form::B_SairClick(QObject*) { Close(); }
