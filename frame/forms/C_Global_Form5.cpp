#include "frame/forms/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TForm(owner) {
    const TToolBarPanel bar = TToolBarPanel::Build(this, QSize(70, 26), ClientArea);
    Panel_ToolBar = bar.Panel_ToolBar;
    Panel_TopToolBar = bar.Panel_TopToolBar;
    ToolBar1 = bar.ToolBar1;
    Bevel_Panel = bar.Bevel_Panel;
    Panel_Separator_1 = Named(new TPanel(ToolBar1), "Panel_Separator_1");
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->AddWidget(Panel_Separator_1);
    SetCaption(QStringLiteral("<Inserir um Título>"));
    setFixedSize(398, 210);
}
