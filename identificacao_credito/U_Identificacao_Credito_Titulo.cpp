#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"

#include "frame/U_RotinasBD.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"

#include <QGridLayout>

TF_Identificacao_Credito_Titulo* F_Identificacao_Credito_Titulo = nullptr;

TF_Identificacao_Credito_Titulo::TF_Identificacao_Credito_Titulo(QWidget* owner)
    : TF_Baixa_Credito(owner, {QStringLiteral("6362"), true, false, true}) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Titulo"));
    SetCaption(QStringLiteral("Detalhes Identificação Crédito"));
    resize(577, 375 + 40);
    MontaBloco({QStringLiteral("Título"), "NUMERO_TITULO", "DATA_VENCIMENTO", "DATA_BASE", "CLIENTE"});
    Label45 = Named(Legenda(3, 4, QStringLiteral("Cotação Dia")), "Label45");
    DBText13 = Texto(3, 5, "DBText13", "VALOR_COTACAO");
}

TOnCommit TF_Identificacao_Credito_Titulo::PassoCommit() {
    return [this](bool exclusao) { GravaCreditoIdentificado(exclusao); };
}

void TF_Identificacao_Credito_Titulo::AoMostrar() {
    const bool outroIndice = Campo("CODIGO_INDICE").AsInteger() !=
                             F_Identificacao_Credito->Q_Identificao_Credito.FieldByName("CODIGO_INDICE").AsInteger();
    Label45->setVisible(outroIndice);
    DBText13->setVisible(outroIndice);
    New_ValorBruto = Old_ValorBruto = Campo("VALOR_BRUTO").AsFloat();
}

void TF_Identificacao_Credito_Titulo::Atualiza_Valor() {
    TF_Baixa_Credito::Atualiza_Valor();
    if (MainTable && MainTable->Active()) New_ValorBruto = Campo("VALOR_BRUTO").AsFloat();
}

void TF_Identificacao_Credito_Titulo::GravaCreditoIdentificado(bool Exclusao) {
    if (Exclusao || Tag != 0) return;
    auto q = NovaQuery({"INSERT INTO /*PRG # 6362*/ TORVA_FIN.CREDITO_IDENTIFICADO",
                        "  (id_credito_identificado, id_credito_indefinido, id_recebimento_titulo)", "VALUES",
                        "  (TORVA_FIN.SQ_CREDITO_IDENTIFICADO.NEXTVAL, :id_credito_indefinido, :id_recebimento_titulo)"});
    q->ParamByName("id_credito_indefinido")
        .SetAsFloat(F_Identificacao_Credito->Q_Identificao_Credito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    q->ParamByName("id_recebimento_titulo").SetAsFloat(Campo("ID_RECEBIMENTO_TITULO").AsFloat());
    q->ExecSQL();
    F_Identificacao_Credito_Detalhe->InstrucaoRetirada(Campo("SEQUENCIAL_TITULO_RECEBER").AsFloat());
}
