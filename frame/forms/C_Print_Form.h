#pragma once
// The base of the report-options dialogs: preview and print buttons whose
// handlers run through a guard that refuses a second click while a report
// run is still going.

#include "frame/forms/ToolBarPanel.h"
#include "platform/ui/Form.h"

class TF_Print_Form : public TForm, public TToolBarPanel {
public:
    explicit TF_Print_Form(QWidget* owner = nullptr);

    TPrintDialog PrintDialog1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Visualiza1;
    TMenuItem* Imprime1;
    TMenuItem* Sair1;
    TSpeedButton* B_Visualiza;
    TSpeedButton* B_Imprime;
    TSpeedButton* B_Sair;

    bool BotaoClicado = false;
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

    void VisualizaProtegido(QObject* Sender);
    void ImprimeProtegido(QObject* Sender);
    void FormCreate();
    void FormShow();
    void FormKeyPress(QChar& Key);
    void B_SairClick(QObject* Sender);
    void B_VisualizaClick(QObject*) {}
    void B_ImprimeClick(QObject*) {}

private:
    void Protegido(const TNotifyEvent& evento, QObject* sender);
};
