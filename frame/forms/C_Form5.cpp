#include "frame/forms/C_Form5.h"

#include "platform/ui/KeyHandling.h"

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    MakeSizeable(this, QSize(398, 210));
    SetKeyPreview(true);

    B_Sair = AddToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), [this](QObject* s) { B_SairClick(s); });
    B_Sair->setFixedSize(65, 26);
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    StyleCloseButton(B_Sair);

    PopupMenu3 = Named(new TPopupMenu(this), "PopupMenu3");
    Sair1 = PopupMenu3->Add("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };

    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    OnShow = [this] { FormShow(); };
}

void TF_Single_Form5::B_SairClick(QObject*) { Close(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_Single_Form5::FormCreate() { Application().ProcessMessages(); }

void TF_Single_Form5::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumnsMemoKeeps); }
