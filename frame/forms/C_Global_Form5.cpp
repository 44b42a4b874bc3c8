#include "frame/forms/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TForm(owner) {
    BuildToolBar(this, QSize(70, 26));
    Panel_Separator_1 = Named(new TPanel(ToolBar1), "Panel_Separator_1");
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->AddWidget(Panel_Separator_1);
    SetCaption(QStringLiteral("<Inserir um Título>"));
    setFixedSize(398, 210);
}
