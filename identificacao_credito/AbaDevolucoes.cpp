// The credit form's "Devoluções Créditos" tab: parts of the credit paid
// back, each a debit movement ('R') and its link to the credit.

#include "frame/U_RotinasBD.h"
#include "identificacao_credito/DetalheControles.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "platform/core/Exceptions.h"

void TF_Identificacao_Credito_Detalhe::CriaAbaDevolucoes() {
    MontaGrade(this, TabSheet4,
               {&DBGrid2, "DBGrid2",
                {GridColumn("DATA", "Data", 87), GridColumn("NUMERO_CONTA", "Conta", 88),
                 GridColumn("CODIGO_ESPECIE_MOVIMENTO", "Espécie"), GridColumn("DOCUMENTO", "Documento"),
                 GridColumn("DESCRICAO_HISTORICO", "Histórico", 282), GridColumn("VALOR", "Valor", 120)},
                &Q_DevolucaoCredito, &PopupMenu5, "PopupMenu5",
                {{{&b_addDevolucao, "b_addDevolucao", "Adiciona", [this](QObject* s) { b_addDevolucaoClick(s); }, &Adiciona2,
                   "Adiciona2", "Adiciona", QKeySequence(Qt::Key_Insert)},
                  {&b_delDevolucao, "b_delDevolucao", "Exclui", [this](QObject* s) { b_delDevolucaoClick(s); }, &Exclui2, "Exclui2",
                   "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
                false});
    DBGrid2->setStyleSheet(QStringLiteral("QHeaderView { font-weight: bold }"));
    DBText14 = MontaAba(TabSheet4, nullptr, DBGrid2, {b_addDevolucao, b_delDevolucao}, "DBText14");

    Q_DevolucaoCredito.Name = "Q_DevolucaoCredito";
    Q_DevolucaoCredito.SQL.Assign(
        {"SELECT /*PRG # 6359*/ C.*, M.*, B.CODIGO_BANCO, B.NOME NOME_BANCO, A.CODIGO_AGENCIA, A.NOME NOME_AGENCIA,",
         "       CC.NUMERO_CONTA, CC.NOME NOME_CONTA, CC.SEQUENCIAL_AGENCIA, H.DESCRICAO DESCRICAO_HISTORICO,",
         "       E.DESCRICAO DESCRICAO_EMPENHO",
         "  FROM TORVA_GER.EMPENHO E, TORVA_FIN.HISTORICO_BANCARIO H, TORVA_FIN.MOVIMENTO_BANCARIO M,",
         "       TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C, TORVA_FIN.CONTA_CORRENTE CC, TORVA_FIN.AGENCIA A, TORVA_FIN.BANCO B",
         " WHERE M.CODIGO_EMPENHO = E.CODIGO_EMPENHO(+)",
         "   AND M.CODIGO_HISTORICO = H.CODIGO_HISTORICO_BANCARIO",
         "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO",
         "   AND M.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE(+)",
         "   AND CC.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA(+)",
         "   AND A.CODIGO_BANCO = B.CODIGO_BANCO(+)",
         "   AND C.ID_CREDITO_INDEFINIDO         = :ID_CREDITO_INDEFINIDO",
         " ORDER BY M.DATA, M.CODIGO_ESPECIE_MOVIMENTO"});
    Q_DevolucaoCredito.CachedUpdates = true;
    Q_DevolucaoCredito.UpdateObject = &Upd_DevolucaoCredito;
    Q_DevolucaoCredito.FieldDefs = {{"VALOR", TFieldType::ftFloat, 0, false, QStringLiteral(",0.00"), 0, -1, TAmount::NotZero}};
    Q_DevolucaoCredito.AfterInsert = [this](TDataSet& d) { Q_DevolucaoCreditoAfterInsert(d); };
    Q_DevolucaoCredito.BeforePost = [this](TDataSet& d) { Q_DevolucaoCreditoBeforePost(d); };
    Q_DevolucaoCredito.AfterPost = [this](TDataSet& d) { Q_DevolucaoCreditoAfterPost(d); };
    Q_DevolucaoCredito.AfterDelete = [this](TDataSet&) { HabilitaCabecalho(); };
    Upd_DevolucaoCredito.InsertSQL.Assign(
        {"INSERT INTO /*PRG # 6359*/ TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE,",
         "       CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPENHO, DOCUMENTO, DATA, VALOR, ORIGEM, NOMINAL)",
         "VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_CONTA_CORRENTE, :CODIGO_HISTORICO, :CODIGO_ESPECIE_MOVIMENTO,",
         "       :CODIGO_EMPENHO, :DOCUMENTO, :DATA, :VALOR, 'R', :NOMINAL)"});
    Upd_DevolucaoCredito.DeleteSQL.Assign({"DELETE /*PRG # 6359*/ FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO",
                                           " WHERE ID_CREDITO_IDENTIFICADO_DEV = :OLD_ID_CREDITO_IDENTIFICADO_DEV"});
}

// The identification date is left to the credit's next save.
void TF_Identificacao_Credito_Detalhe::b_addDevolucaoClick(QObject*) {
    GravaCreditoAntesDaBaixa();
    F_Identificacao_Credito_Detalhe_Devolucao->NovoRegistro(Q_DevolucaoCredito);
    CalculaValorTotal(0);
}

// Only the link goes: the debit movement stays in the account.
void TF_Identificacao_Credito_Detalhe::b_delDevolucaoClick(QObject*) {
    if (Q_DevolucaoCredito.IsEmpty()) return;
    F_Identificacao_Credito_Detalhe_Devolucao->ExcluiRegistro(Q_DevolucaoCredito);
    CalculaValorTotal(0);
}

void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoAfterInsert(TDataSet& devolucao) {
    try {
        devolucao.FieldByName("ID_CREDITO_IDENTIFICADO_DEV").SetAsFloat(ProximoSequencial("TORVA_FIN.sq_credito_identificado_dev"));
        devolucao.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(ProximoSequencial("TORVA_FIN.sq_movimento_bancario"));
        for (const char* campo : {"ID_CREDITO_INDEFINIDO", "SEQUENCIAL_CONTA_CORRENTE", "SEQUENCIAL_AGENCIA", "CODIGO_BANCO",
                                  "NOME_BANCO", "CODIGO_AGENCIA", "NOME_AGENCIA", "NUMERO_CONTA", "NOME_CONTA"})
            devolucao.FieldByName(campo).SetValue(Credito().FieldByName(campo).Value());
    } catch (...) {
        devolucao.Cancel();
        throw;
    }
}

void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoBeforePost(TDataSet& devolucao) {
    if (devolucao.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat() == 0)
        Recusa(QStringLiteral(" ATENÇÃO: A conta corrente deve ser informada!"));
    auto historico = NovaQuery({"Select gera_credito_indefinido, transferencia_automatica, transferencia",
                                "  from TORVA_FIN.HISTORICO_BANCARIO h, TORVA_FIN.ESPECIE_MOVIMENTO M",
                                " WHERE H.CODIGO_ESPECIE_MOVIMENTO = M.CODIGO_ESPECIE_MOVIMENTO", "   and M.TIPO = 'D'",
                                "   AND h.codigo_historico_bancario = :codigo_historico"});
    historico->ParamByName("codigo_historico").SetAsFloat(devolucao.FieldByName("CODIGO_HISTORICO").AsFloat());
    historico->Open();
    if (historico->IsEmpty())
        Recusa(QStringLiteral("ATENÇÃO: Não é pemitido lançar uma Devolução de Crédito com Histórico Bancário do tipo \"CRÉDITO\" "));
    if (historico->FieldByName("GERA_CREDITO_INDEFINIDO").AsInteger() == 1)
        Recusa(QStringLiteral("ATENÇÃO: O histórico bancário informado está configurado para gerar crédito indefinido \r"
                              "e só poderá ser usado a partir do extrato bancário. \r"
                              "Por favor, informe um outro histórico."));
    if (historico->FieldByName("TRANSFERENCIA").AsInteger() == 1 || historico->FieldByName("TRANSFERENCIA_AUTOMATICA").AsInteger() == 1)
        Recusa(QStringLiteral("ATENÇÃO: O histórico bancário informado está configurado para transferencia \r"
                              "Por favor, informe um outro histórico."));
    auto especie = NovaQuery({"SELECT /*PRG #6359*/ tipo from TORVA_FIN.especie_movimento WHERE codigo_especie_movimento = "
                              ":codigo_especie_movimento  "});
    especie->ParamByName("codigo_especie_movimento").SetAsString(devolucao.FieldByName("CODIGO_ESPECIE_MOVIMENTO").AsString());
    especie->Open();
    if (especie->IsEmpty()) Recusa(QStringLiteral("Espécie inválida !"));
    if (especie->FieldByName("TIPO").AsString() != u"D")
        Recusa(QStringLiteral("ATENÇÃO: Não é pemitido lançar crédito indefinido com espécie do tipo \"CRÉDITO\" !"));

    const bool contaContabil = F_Identificacao_Credito->plano_contas_unificado == 1;
    const TField& empenho = devolucao.FieldByName("CODIGO_EMPENHO");
    if (empenho.IsNull())
        Recusa(contaContabil ? QStringLiteral("É necessário informar a conta contábil !")
                             : QStringLiteral("É necessário informar o empenho !"));
    auto valido = NovaQuery({" SELECT /*PRG #6359*/ X.* FROM( ",
                             "   select e.codigo_empenho from TORVA_GER.empenho e",
                             "    where e.ativo = 1 and e.tipo_empenho_financeiro = 1) X"});
    if (contaContabil) {
        valido->SQL.Add(", TORVA_FIS.conta_contabil cc");
        valido->SQL.Add(" WHERE x.codigo_empenho = cc.conta");
        valido->SQL.Add("   AND (cc.codigo_empresa = :codigo_empresa or cc.codigo_empresa in");
        valido->SQL.Add("        (select f.codigo_empresa from TORVA_FIS.filial f where f.codigo_empresa_filial = :codigo_empresa))");
        valido->SQL.Add("   AND TORVA_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0");
        valido->SQL.Add("   AND cc.conta = :conta");
        valido->ParamByName("codigo_empresa").SetAsFloat(F_Identificacao_Credito->Empresa());
        valido->ParamByName("conta").SetAsString(empenho.AsString());
    } else {
        valido->SQL.Add(" WHERE x.codigo_empenho = :codigo_empenho");
        valido->ParamByName("codigo_empenho").SetAsFloat(empenho.AsFloat());
    }
    valido->Open();
    if (valido->IsEmpty())
        Recusa(contaContabil ? QStringLiteral("Conta Contábil inválida, não pertencente a empresa, não está ativa ou não visível "
                                              "no módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! ")
                             : QStringLiteral("Empenho inválido, não está ativo ou não visível no módulo Financeiro!  "));
    if (VerificaTotalCredito(devolucao.FieldByName("VALOR").AsFloat())) {
        CalculaValorTotal(0);
        Abort();
    }
}

// Written with the post, inside the save's transaction; the movement it
// names goes in when the save applies the row.
void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoAfterPost(TDataSet& devolucao) {
    auto q = NovaQuery({"BEGIN ",
                        "   INSERT INTO /*PRG # 6359*/ TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, ",
                        "          ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, NOMINAL)",
                        "   VALUES (:ID_CREDITO_IDENTIFICADO_DEV, :ID_CREDITO_INDEFINIDO, :SEQUENCIAL_MOVIMENTO_BANCARIO, :NOMINAL);",
                        "END;"});
    for (const char* campo : {"ID_CREDITO_IDENTIFICADO_DEV", "ID_CREDITO_INDEFINIDO", "SEQUENCIAL_MOVIMENTO_BANCARIO"})
        q->ParamByName(QString::fromLatin1(campo)).SetAsFloat(devolucao.FieldByName(campo).AsFloat());
    q->ParamByName("NOMINAL").SetAsString(devolucao.FieldByName("NOMINAL").AsString());
    q->ExecSQL();
    HabilitaCabecalho();
}
