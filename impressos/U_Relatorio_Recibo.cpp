#include "impressos/U_Relatorio_Recibo.h"

#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "impressos/U_Recibo_Cheque.h"

TF_Relatorio_Recibo::TF_Relatorio_Recibo(QWidget* owner) : TF_Print_Form(owner) {
    setObjectName(QStringLiteral("F_Relatorio_Recibo"));
    SetCaption(QStringLiteral("Impressão de Recibos"));
    B_Visualiza->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    OnShow = [this] { FormShow(); };
}

void TF_Relatorio_Recibo::FormShow() {
    TF_Print_Form::FormShow();
    B_Visualiza->setEnabled(true);
    B_Imprime->setEnabled(true);
}

void TF_Relatorio_Recibo::B_ImprimeClick(QObject* Sender) {
    TF_Print_Form::B_ImprimeClick(Sender);
    if (!PrintDialog1.Execute()) return;
    TF_Impressao_Cheque_Morvent& cheques = *F_Impressao_Cheque_Morvent;
    const QList<double> movimentos = cheques.MovimentosSelecionados();
    if (movimentos.isEmpty()) return;
    TF_Recibo_Cheque recibo;
    recibo.Seleciona(movimentos, cheques.TB_Work_Cheque.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    recibo.Q_Recibo.Open();
    if (Sender == B_Visualiza) recibo.Preview();
    else recibo.Print(false);
}
