#include "frame/forms/C_Filter.h"

#include "platform/ui/KeyHandling.h"

TFilter::TFilter(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("Filter"));
    BuildToolBar(this, QSize(67, 25));
    B_OK = AddToolButton(ToolBar1, "B_OK", QStringLiteral("&OK"), [this](QObject* s) { B_OKClick(s); });
    B_Cancela = AddToolButton(ToolBar1, "B_Cancela", QStringLiteral("&Cancela"), [this](QObject* s) { B_CancelaClick(s); });
    SetCaption(QStringLiteral("Filter"));
    setFixedSize(356, 148);
    SetKeyPreview(true);
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TFilter::B_OKClick(QObject*) { Close(); }
void TFilter::B_CancelaClick(QObject*) { Close(); }
void TFilter::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumnsMemoKeeps); }
