#pragma once
// How the cheque chosen in the identification by cheque is settled, on the
// by-title form's cheque row, an in-memory record: "&Grava" checks that
// every surcharge or discount above 0 has an account, posts the row (its
// accounts checked) and hands the figures back to the by-title form, which
// writes the cheque movements when it saves. Always in entry mode; leaving
// asks nothing.

#include "identificacao_credito/C_Baixa_Credito.h"

class TF_Identificacao_Credito_Por_Cheque_Detalhe : public TF_Baixa_Credito {
public:
    explicit TF_Identificacao_Credito_Por_Cheque_Detalhe(QWidget* owner = nullptr);

    void B_GravaClick(QObject* Sender) override;

protected:
    TOnCommit PassoCommit() override { return {}; }
};

extern TF_Identificacao_Credito_Por_Cheque_Detalhe* F_Identificacao_Credito_Por_Cheque_Detalhe;
