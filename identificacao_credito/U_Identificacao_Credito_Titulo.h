#pragma once
// The settlement of one receivable title against the credit: a title
// receipt (TORVA_FIN.RECEBIMENTO_TITULO) in the credit form's title query,
// and on saving the link TORVA_FIN.CREDITO_IDENTIFICADO between the credit
// list's current credit and that receipt, in the save's transaction.
//
// The credit form opens it as C_Baixa_Credito.h tells: NovaBaixa for
// "Baixar(&Detalhes)", ModificaBaixa for "Modifica" (accounts only),
// GravaSemMostrar for "Baixar". The query's rows carry the receipt's
// columns with CONTA_CA1..CONTA_CD2 (account numbers), their
// DESCRICAO_CONTA_* and the title's figures (VALOR_ABERTO, DATA_BASE,
// VALOR_ABERTO_DIA, DATA_DIA, VALOR_COTACAO, CODIGO_INDICE, CLIENTE).
// Before the row is posted the credit form may call Atualiza_Valor and
// compare New_ValorBruto with Old_ValorBruto (the gross at the show).

#include "identificacao_credito/C_Baixa_Credito.h"

class TF_Identificacao_Credito_Titulo : public TF_Baixa_Credito {
public:
    explicit TF_Identificacao_Credito_Titulo(QWidget* owner = nullptr);

    TLabel* Label45;    // "Cotação Dia"
    TDBText* DBText13;  // VALOR_COTACAO

    double New_ValorBruto = 0;
    double Old_ValorBruto = 0;

    void Atualiza_Valor() override;
    // Writes the link of the receipt just applied and the title's
    // withdrawal instruction; nothing after a delete or outside entry mode.
    void GravaCreditoIdentificado(bool Exclusao);

protected:
    TOnCommit PassoCommit() override;
    void AoMostrar() override;
};

extern TF_Identificacao_Credito_Titulo* F_Identificacao_Credito_Titulo;
