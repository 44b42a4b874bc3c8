#pragma once
// The error dialog. Translate is the application's exception handler: an
// accounting refusal ("CTB_ONLINE") lists the inconsistencies the database
// recorded; any other error is shown in the database's words, the raw
// message kept for copying.

#include "platform/ui/Form.h"

#include <QLabel>

class TF_Erro : public TForm {
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QLabel* Image1;
    TSpeedButton* SpeedButton1;
    QLabel* Image2;
    TMemo* Memo1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Copiarinformaestcnicas1;
    TMenuItem* Fechar1;

    QString sMensagemTecnica;

    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

private:
    void ListaInconsistencias();
};

extern TF_Erro* F_Erro;
