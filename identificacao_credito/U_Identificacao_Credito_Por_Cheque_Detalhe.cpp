#include "identificacao_credito/U_Identificacao_Credito_Por_Cheque_Detalhe.h"

#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"

TF_Identificacao_Credito_Por_Cheque_Detalhe* F_Identificacao_Credito_Por_Cheque_Detalhe = nullptr;

TF_Identificacao_Credito_Por_Cheque_Detalhe::TF_Identificacao_Credito_Por_Cheque_Detalhe(QWidget* owner)
    : TF_Baixa_Credito(owner, {QStringLiteral("6765"), false, true, false}) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Por_Cheque_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Identificação Crédito Cheques"));
    resize(579, 358 + 40);
    MontaBloco({QStringLiteral("Cheque"), "NUMERO_CHEQUE", "VENCIMENTO", "DATA", ""});
    B_Novo->setVisible(true);
    OnClose = [](TCloseAction&) {};
}

// The amounts and accounts are checked, and the accounts' keys filled, before anything is handed back.
void TF_Identificacao_Credito_Por_Cheque_Detalhe::B_GravaClick(QObject*) {
    ExecutaOnExit();
    VerificaValores();
    Campo("ACRESCIMOS").SetAsFloat(Campo("ACRESCIMO1").AsFloat() + Campo("ACRESCIMO2").AsFloat());
    Campo("DESCONTOS").SetAsFloat(Campo("DESCONTO1").AsFloat() + Campo("DESCONTO2").AsFloat());
    VerificaFaltaConta();
    MainTable->Post();
    F_Identificacao_Credito_Por_Titulo->RecebeFiguras(*MainTable, false);
    Close();
}
