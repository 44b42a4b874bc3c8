#include "impressos/U_Impressao_Cheque_Morvent_Numero.h"

#include <QHBoxLayout>

TF_Impressao_Cheque_Morvent_Numero::TF_Impressao_Cheque_Morvent_Numero(QWidget* owner) : TFilter(owner) {
    setObjectName(QStringLiteral("F_Impressao_Cheque_Morvent_Numero"));
    SetCaption(QStringLiteral("Informe o número da cópia cheque..."));
    auto* linha = new QHBoxLayout(ClientArea);
    auto* rotulo = new TLabel(ClientArea);
    rotulo->SetCaption(QStringLiteral("Cópia"));
    QuorvelSpinEdit1 = Named(new TNumEdit(ClientArea), "QuorvelSpinEdit1");
    QuorvelSpinEdit1->SetDecimals(0);
    QuorvelSpinEdit1->SetShowSeparator(false);
    linha->addWidget(rotulo);
    linha->addWidget(QuorvelSpinEdit1);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
}

void TF_Impressao_Cheque_Morvent_Numero::B_OKClick(QObject*) {
    SetActiveControl(nullptr);
    SetModalResult(mrOk);
}

void TF_Impressao_Cheque_Morvent_Numero::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }
