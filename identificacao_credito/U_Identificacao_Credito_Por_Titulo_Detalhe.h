#pragma once
// How the title chosen in the identification by title is settled: gross,
// the two surcharges and two discounts with their accounts, and net, on
// the by-title form's title row, an in-memory record. "&Grava" posts the
// row (its accounts checked) and hands the figures back to the by-title
// form, which writes the receipts when it saves; nothing is written here.
// Always in entry mode; leaving asks nothing.

#include "identificacao_credito/C_Baixa_Credito.h"

inline const QString BrutoAlemDoAberto = QStringLiteral("O valor bruto não pode ser maior que o valor em aberto do título.");

class TF_Identificacao_Credito_Por_Titulo_Detalhe : public TF_Baixa_Credito {
public:
    explicit TF_Identificacao_Credito_Por_Titulo_Detalhe(QWidget* owner = nullptr);

    // The description and the ledger key of the account typed.
    void ContaExit(int Linha) override;
    void B_GravaClick(QObject* Sender) override;

protected:
    TOnCommit PassoCommit() override { return {}; }

private:
    void Edit1Exit();
};

extern TF_Identificacao_Credito_Por_Titulo_Detalhe* F_Identificacao_Credito_Por_Titulo_Detalhe;
