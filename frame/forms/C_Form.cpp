#include "frame/forms/C_Form.h"

#include "platform/ui/KeyHandling.h"

TF_Single_Form::TF_Single_Form(QWidget* owner) : TF_Global_Form(owner) {
    MakeSizeable(this, QSize(400, 212));
    SetKeyPreview(true);

    PopupMenu3 = Named(new TPopupMenu(this), "PopupMenu3");
    Sair1 = PopupMenu3->Add("Sair1", QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape));
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };

    B_Sair = AddToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), [this](QObject* s) { B_SairClick(s); });
    B_Sair->setFixedSize(80, 26);
    B_Sair->SetHint(QStringLiteral("Cerra la pantalla"));
    StyleCloseButton(B_Sair);

    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    OnShow = [this] { FormShow(); };
}

void TF_Single_Form::B_SairClick(QObject* Sender) { TF_Global_Form::B_SairClick(Sender); }

void TF_Single_Form::Sair1Click(QObject*) { B_Sair->Click(); }

// The screen is painted before a descendant's slow start-up.
void TF_Single_Form::FormCreate() { Application().ProcessMessages(); }

void TF_Single_Form::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumns); }
