#pragma once
// The settlement of one pre-dated cheque against the credit: a cheque
// settlement (TORVA_FIN.MOVIMENTO_CHEQUE_PRE) in the credit form's cheque
// query, and on saving the link TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE
// between the credit list's current credit, its bank movement and the
// row's cheque, in the save's transaction.
//
// Opened as C_Baixa_Credito.h tells (NovaBaixa, ModificaBaixa,
// GravaSemMostrar). Its save first checks that each surcharge or discount
// above 0 has an account and that the settlement is not dated before the
// cheque's latest movement, asking a new date (F_DataMovimentoCheque)
// while the user wants to give one; when the user does not, the save shows
// "Data do movimento inválida. Baixa não efetuada." and returns with the
// row unsaved. The rows carry SEQUENCIAL_CHEQUE_PRE, DATA, ACRESCIMOS,
// DESCONTOS and the cheque's figures (VALOR_ABERTO, VALOR_ABERTO_DIA,
// DATA_DIA, NUMERO_CHEQUE, VENCIMENTO, CLIENTE).

#include "identificacao_credito/C_Baixa_Credito.h"

class TF_Identificacao_Credito_Cheque : public TF_Baixa_Credito {
public:
    explicit TF_Identificacao_Credito_Cheque(QWidget* owner = nullptr);

    void B_GravaClick(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;
    // False when the settlement lies before the cheque's latest movement
    // and the user gave no later date.
    bool ValidaDataMovimento();
    void GravaCreditoIdentificadoCheque(bool Exclusao);

protected:
    TOnCommit PassoCommit() override;
    void AoMostrar() override { Atualiza_Valor(); }
};

extern TF_Identificacao_Credito_Cheque* F_Identificacao_Credito_Cheque;

// Links the settlement of the cheque on the credit's movement to the
// credit; the statement carries the caller's program number.
void InsereCreditoIdentificadoCheque(const QString& Programa, double Credito, double Movimento, double Cheque);
