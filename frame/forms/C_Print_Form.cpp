#include "frame/forms/C_Print_Form.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/KeyHandling.h"

TF_Print_Form::TF_Print_Form(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Print_Form"));
    SetCaption(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    Visualiza1 = PopupMenu1->Add("Visualiza1", QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    Imprime1 = PopupMenu1->Add("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Sair1 = PopupMenu1->Add("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));

    BuildToolBar(this, QSize(70, 26));
    auto button = [this](const char* name, const char* caption, const char* hint, TNotifyEvent onClick) {
        TSpeedButton* b = AddToolButton(ToolBar1, name, QString::fromUtf8(caption), std::move(onClick));
        b->SetHint(QString::fromUtf8(hint));
        return b;
    };
    B_Visualiza = button("B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo", [this](QObject* s) { B_VisualizaClick(s); });
    B_Imprime = button("B_Imprime", "&Imprime", "Imprime o relatório", [this](QObject* s) { B_ImprimeClick(s); });
    ToolBar1->AddWidget(Named(new TBevel(ToolBar1), "ToolButton7"));
    B_Sair = button("B_Sair", "&Sair", "Fecha a tela", [this](QObject* s) { B_SairClick(s); });
    StyleCloseButton(B_Sair);
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };

    SetKeyPreview(true);
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

// The handlers the descendant bound are the ones wrapped; later ones run bare.
void TF_Print_Form::FormCreate() {
    Application().ProcessMessages();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](QObject* s) { VisualizaProtegido(s); };
    B_Imprime->OnClick = [this](QObject* s) { ImprimeProtegido(s); };
    BotaoClicado = false;
}

void TF_Print_Form::Protegido(const TNotifyEvent& evento, QObject* sender) {
    SetActiveControl(nullptr);  // a focused edit hands its text to its field
    if (BotaoClicado) Abort();
    BotaoClicado = true;
    try {
        if (evento) evento(sender);
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form::VisualizaProtegido(QObject* Sender) { Protegido(EventoVisualizaFilho, Sender); }
void TF_Print_Form::ImprimeProtegido(QObject* Sender) { Protegido(EventoImprimeFilho, Sender); }

void TF_Print_Form::FormShow() {
    B_Imprime->setEnabled(PodeImprimir(objectName()));
    B_Visualiza->setEnabled(PodeImprimir(objectName()));
}

void TF_Print_Form::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumns); }

void TF_Print_Form::B_SairClick(QObject*) { Close(); }
