#include "identificacao_credito/U_DataMovimentoCheque.h"

#include <QHBoxLayout>

TF_DataMovimentoCheque* F_DataMovimentoCheque = nullptr;

TF_DataMovimentoCheque::TF_DataMovimentoCheque(QWidget* owner, TDataSet& Movimento) : TFilter(owner), movimento_(Movimento) {
    setObjectName(QStringLiteral("F_DataMovimentoCheque"));
    SetCaption(QStringLiteral("Detalhes Identificação Crédito Cheques"));
    auto* linha = new QHBoxLayout(ClientArea);
    linha->addWidget(NewLabel(QStringLiteral("Data Movimento")));
    DATA = Named(new TMaskDateEdit(ClientArea), "DATA");
    linha->addWidget(DATA);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
}

void TF_DataMovimentoCheque::B_OKClick(QObject* Sender) {
    try {
        movimento_.FieldByName("DATA").SetAsDateTime(DATA->Date());
    } catch (const std::exception&) {
        // The check that asked compares again and asks once more.
    }
    TFilter::B_OKClick(Sender);
}
