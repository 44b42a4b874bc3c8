#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"

#include "frame/U_RotinasBD.h"
#include "identificacao_credito/U_DataMovimentoCheque.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "platform/core/Exceptions.h"

#include <QGridLayout>
#include <QScopeGuard>

TF_Identificacao_Credito_Cheque* F_Identificacao_Credito_Cheque = nullptr;

TF_Identificacao_Credito_Cheque::TF_Identificacao_Credito_Cheque(QWidget* owner)
    : TF_Baixa_Credito(owner, {QStringLiteral("6697"), true, true, false}) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Cheque"));
    SetCaption(QStringLiteral("Detalhes Identificação Crédito Cheques"));
    resize(576, 391 + 40);
    B_Novo->setVisible(true);
    MontaBloco({QStringLiteral("Cheque"), "NUMERO_CHEQUE", "VENCIMENTO", "DATA", "CLIENTE"});
}

TOnCommit TF_Identificacao_Credito_Cheque::PassoCommit() {
    return [this](bool exclusao) { GravaCreditoIdentificadoCheque(exclusao); };
}

void TF_Identificacao_Credito_Cheque::B_GravaClick(QObject* Sender) {
    ExecutaOnExit();
    VerificaValores();
    Campo("ACRESCIMOS").SetAsFloat(Campo("ACRESCIMO1").AsFloat() + Campo("ACRESCIMO2").AsFloat());
    Campo("DESCONTOS").SetAsFloat(Campo("DESCONTO1").AsFloat() + Campo("DESCONTO2").AsFloat());
    VerificaFaltaConta();
    if (!ValidaDataMovimento()) {
        MessageDlg(QStringLiteral("Data do movimento inválida. Baixa não efetuada."), TMsgDlgType::mtError, mbOK);
        return;
    }
    TF_Baixa_Credito::B_GravaClick(Sender);
}

void TF_Identificacao_Credito_Cheque::B_SairClick(QObject* Sender) {
    TF_Baixa_Credito::B_SairClick(Sender);
    Tag = 0;
}

bool TF_Identificacao_Credito_Cheque::ValidaDataMovimento() {
    auto q = NovaQuery({"SELECT /*PRG # 6697*/ MAX(DATA) ULTIMA_DATA", "  FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE",
                        " WHERE SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE"});
    q->ParamByName("SEQUENCIAL_CHEQUE_PRE").SetAsFloat(Campo("SEQUENCIAL_CHEQUE_PRE").AsFloat());
    q->Open();
    const auto solta = qScopeGuard([] {
        if (F_DataMovimentoCheque) F_DataMovimentoCheque->Free();
        F_DataMovimentoCheque = nullptr;
    });
    try {
        F_DataMovimentoCheque = CreateForm<TF_DataMovimentoCheque>(this, *MainTable);
        F_DataMovimentoCheque->DATA->SetDate(Campo("DATA").AsDateTime());
        const TField& ultima = q->FieldByName("ULTIMA_DATA");
        while (!ultima.IsNull() && Campo("DATA").AsDateTime() < ultima.AsDateTime()) {
            const QString pergunta = "A última data de movimentação deste cheque (" + FormatDateTime("dd/mm/yyyy", ultima.AsDateTime()) +
                                     ")\ré maior do que a data do crédito (" + FormatDateTime("dd/mm/yyyy", Campo("DATA").AsDateTime()) +
                                     ")\rDeseja informar uma data válida ?";
            if (MessageDlg(pergunta, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) return false;
            F_DataMovimentoCheque->ShowModal();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TF_Identificacao_Credito_Cheque::GravaCreditoIdentificadoCheque(bool Exclusao) {
    if (Exclusao || Tag != 0) return;
    TQuery& credito = F_Identificacao_Credito->Q_Identificao_Credito;
    InsereCreditoIdentificadoCheque(QStringLiteral("6697"), credito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat(),
                                    credito.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat(),
                                    Campo("SEQUENCIAL_CHEQUE_PRE").AsFloat());
}

void InsereCreditoIdentificadoCheque(const QString& Programa, double Credito, double Movimento, double Cheque) {
    auto q = NovaQuery({"INSERT INTO /*PRG # " + Programa + "*/ TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE",
                        "  (id_credito_identificado_cheque, id_credito_indefinido, sequencial_movimento_bancario, sequencial_cheque_pre)",
                        "VALUES",
                        "  (TORVA_FIN.SQ_CREDITO_IDENTIFICADO_CHEQUE.NEXTVAL, :id_credito_indefinido, :movimento, :cheque)"});
    q->ParamByName("id_credito_indefinido").SetAsFloat(Credito);
    q->ParamByName("movimento").SetAsFloat(Movimento);
    q->ParamByName("cheque").SetAsFloat(Cheque);
    q->ExecSQL();
}
