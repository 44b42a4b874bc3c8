// The credit form's "Cheques" tab: pre-dated cheques settled against the
// credit, each a settlement on the credit's movement and its link.

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/DetalheControles.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"
#include "identificacao_credito/CalculoBaixa.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

double cheque_selecionado = 0;

namespace {

const QString MoedaDiferente = QStringLiteral("Moeda do Cheque e da Conta Corrente devem ser iguais !");

// The open and updated value of the cheque at a date, as the package gives them.
QString ValoresCheque(const QString& cheque, const QString& data) {
    return QStringLiteral("TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(%1, %2) VALOR_ABERTO, "
                          "TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(%1, %2) VALOR_ATUALIZADO, "
                          "TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(%1, trunc(SYSDATE)) VALOR_ABERTO_DIA")
        .arg(cheque, data);
}

}  // namespace

void TF_Identificacao_Credito_Detalhe::CriaAbaCheques() {
    ComboBox2 = Named(new TComboBox(TabSheet2), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("Chave"), QStringLiteral("Numero Cheque"), QStringLiteral("Código Barra")});
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(ComboBox2); });
    ePesqCheque = Named(new TEdit(TabSheet2), "ePesqCheque");
    ePesqCheque->OnChange = [this](QObject* s) { ePesqChequeChange(s); };
    Label10 = Named(NewLabel(QStringLiteral("Bco"), TabSheet2), "Label10");
    edBanco = Named(new TEdit(TabSheet2), "edBanco");
    Label11 = Named(NewLabel(QStringLiteral("Ag."), TabSheet2), "Label11");
    edAgencia = Named(new TEdit(TabSheet2), "edAgencia");
    Label12 = Named(NewLabel(QStringLiteral("Conta"), TabSheet2), "Label12");
    edConta = Named(new TEdit(TabSheet2), "edConta");
    b_Cheque = Botao(TabSheet2, "b_Cheque", QStringLiteral("..."), [this](QObject* s) { b_ChequeClick(s); });
    F3Clicks(ePesqCheque, b_Cheque);
    cxDateEdit2 = Named(new TDateTimeEdit(TabSheet2), "cxDateEdit2");
    std::tie(b_baixarCh, b_baixardetalheCh) = BotoesDeBaixa(TabSheet2, "b_baixarCh", [this](QObject* s) { b_baixarChClick(s); },
                                                            "b_baixardetalheCh", [this](QObject* s) { b_baixardetalheChClick(s); });
    ePesqChequeChange(ePesqCheque);

    // The menu's "&Modifica" is bound to nothing; the button and the double click modify.
    MontaGrade(this, TabSheet2,
               {&gCheque, "gCheque",
                ColunasDasBaixas("SEQUENCIAL_CHEQUE_PRE", GridColumn("NUMERO_CHEQUE", "Cheque", 65), GridColumn("CLIENTE", "Cliente", 185)),
                &Q_Cheque, &PopupMenu4, "PopupMenu4",
                {Modifica(&b_ModificaCh, "b_ModificaCh", [this](QObject* s) { b_ModificaChClick(s); }, &MenuItem1, "MenuItem1", false),
                 Exclui(&b_ExcluiCh, "b_ExcluiCh", [this](QObject* s) { b_excluiChClick(s); }, &MenuItem4, "MenuItem4")},
                true});
    // The search in two rows, so that the tab is no wider than the titles'.
    auto* busca = new QVBoxLayout;
    busca->addLayout(Fileira({Rotulo(QStringLiteral("&Critério"), ComboBox2), ComboBox2, ePesqCheque, Label10, edBanco, Label11,
                              edAgencia, Label12, edConta, b_Cheque}));
    busca->addLayout(Fileira({Rotulo(QStringLiteral("Data &Identificação"), cxDateEdit2), cxDateEdit2, b_baixarCh, b_baixardetalheCh}));
    DBText9 = MontaAba(TabSheet2, busca, gCheque, {b_ModificaCh, b_ExcluiCh}, "DBText9");

    Q_Cheque.Name = "Q_Cheque";
    Q_Cheque.SQL.Assign(
        {"select /*PRG # 6359*/ m.*, trunc(SYSDATE) data_dia, p.numero_cheque, p.valor,",
         "       (cli.codigo_cliente||' - '||cli.razao_social) cliente, cli.razao_social razao_social_cliente,",
         "       cli.nome_fantazia nome_fantasia_cliente, p.vencimento, (m.desconto1 + m.desconto2) descontos,",
         "       (m.acrescimo1 + m.acrescimo2) acrescimos, e.codigo_especie,",
         "       ca1.conta conta_ca1, ca2.conta conta_ca2, cd1.conta conta_cd1, cd2.conta conta_cd2,",
         "       ca1.descricao descricao_conta_ca1, ca2.descricao descricao_conta_ca2,",
         "       cd1.descricao descricao_conta_cd1, cd2.descricao descricao_conta_cd2,",
         "       " + ValoresCheque("m.sequencial_cheque_pre", "m.data") + ", p.codigo_empresa_local",
         "  from TORVA_FIN.movimento_cheque_pre m, TORVA_FIN.cheque_pre p, TORVA_FIN.especie_titulo e, TORVA_FIN.cliente cli,",
         "       TORVA_FIS.conta_contabil ca1, TORVA_FIS.conta_contabil ca2, TORVA_FIS.conta_contabil cd1,",
         "       TORVA_FIS.conta_contabil cd2",
         " where p.sequencial_cheque_pre = m.sequencial_cheque_pre",
         "   and e.sequencial_especie_titulo = p.sequencial_especie_titulo",
         "   and cli.codigo_cliente = p.codigo_cliente",
         "   and m.conta_acrescimo1 = ca1.codigo_conta_contabil(+)",
         "   and m.conta_acrescimo2 = ca2.codigo_conta_contabil(+)",
         "   and m.conta_desconto1 = cd1.codigo_conta_contabil(+)",
         "   and m.conta_desconto2 = cd2.codigo_conta_contabil(+)",
         "   and m.sequencial_movimento_bancario = :sequencial_movimento_bancario"});
    Q_Cheque.FieldDefs = {{"DATA_DIA", TFieldType::ftDateTime},   {"CLIENTE", TFieldType::ftString, 80},
                          {"DESCONTOS", TFieldType::ftFloat},     {"ACRESCIMOS", TFieldType::ftFloat},
                          {"VALOR_ABERTO", TFieldType::ftFloat},  {"VALOR_ATUALIZADO", TFieldType::ftFloat},
                          {"VALOR_ABERTO_DIA", TFieldType::ftFloat}};
    Q_Cheque.CachedUpdates = true;
    Q_Cheque.UpdateObject = &Upd_Cheque_Aberto;
    Q_Cheque.AfterOpen = [](TDataSet& d) {
        for (const char* campo : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMOS", "DESCONTOS", "VALOR", "VALOR_ABERTO",
                                  "VALOR_ABERTO_DIA", "VALOR_ATUALIZADO"})
            d.FieldByName(campo).DisplayFormat = QStringLiteral("##,###,###,##0.00");
    };
    Q_Cheque.AfterInsert = [this](TDataSet& d) { Q_ChequeAfterInsert(d); };
    Q_Cheque.BeforePost = [this](TDataSet& d) { Q_ChequeBeforePost(d); };
    Q_Cheque.AfterPost = [this](TDataSet&) { HabilitaCabecalho(); };
    Q_Cheque.BeforeDelete = [this](TDataSet& d) { Q_ChequeBeforeDelete(d); };
    Q_Cheque.AfterDelete = [this](TDataSet&) { HabilitaCabecalho(); };
    const QStringList colunas = {"SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_CHEQUE_PRE", "CODIGO_TIPO_BAIXA", "TIPO",
                                 "VALOR_BRUTO",     "VALOR_LIQUIDO",    "ACRESCIMO1",      "ACRESCIMO2",
                                 "DESCONTO1",       "DESCONTO2",        "DATA",            "CONTA_ACRESCIMO1",
                                 "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2"};
    const QString chave = QStringLiteral(" WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"
                                         "   AND SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE");
    Upd_Cheque_Aberto.InsertSQL.Assign({"INSERT INTO /*PRG # 6359*/ TORVA_FIN.MOVIMENTO_CHEQUE_PRE (" + colunas.join(", ") + ")",
                                        "VALUES (:" + colunas.join(", :") + ")"});
    Upd_Cheque_Aberto.ModifySQL.Assign({"UPDATE /*PRG # 6359*/ TORVA_FIN.MOVIMENTO_CHEQUE_PRE",
                                        "   SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2,",
                                        "       CONTA_DESCONTO1 = :CONTA_DESCONTO1, CONTA_DESCONTO2 = :CONTA_DESCONTO2",
                                        chave});
    Upd_Cheque_Aberto.DeleteSQL.Assign({"DELETE /*PRG # 6359*/ FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE", chave});

    Q_Cheque_Selecionado.SQL.Assign(
        {"select /*PRG # 6359*/ V.*, (V.VALOR_ATUALIZADO - V.VALOR_ABERTO) VALOR_MORA",
         "  from (select C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO, :DATA_BASE DATA, trunc(SYSDATE) DATA_DIA, C.VENCIMENTO,",
         "               C.CODIGO_AGENCIA, C.NUMERO_CONTA, C.NUMERO_CHEQUE, C.VENCIMENTO DATA_VENCIMENTO, C.DATA_BAIXA,",
         "               C.CODIGO_CLIENTE, C.CODIGO_EMPRESA, C.VALOR, C.VALOR_BAIXADO, C.CODIGO_TIPO_BAIXA, E.CODIGO_ESPECIE,",
         "               " + ValoresCheque("C.SEQUENCIAL_CHEQUE_PRE", ":DATA_BASE") + ",",
         "               C.CODIGO_EMPENHO, C.CODIGO_INDICE, (CLI.CODIGO_CLIENTE||' - '||CLI.RAZAO_SOCIAL) CLIENTE,",
         "               CLI.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CLI.NOME_FANTAZIA NOME_FANTASIA_CLIENTE",
         "          from TORVA_FIN.CHEQUE_PRE C, TORVA_FIN.ESPECIE_TITULO E, TORVA_FIN.CLIENTE CLI",
         "         where C.SEQUENCIAL_CHEQUE_PRE = :CHEQUE",
         "           and E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO",
         "           and CLI.CODIGO_CLIENTE = C.CODIGO_CLIENTE) V"});
}

void TF_Identificacao_Credito_Detalhe::AbreCheques() {
    Q_Cheque.Close();
    Q_Cheque.ParamByName("sequencial_movimento_bancario").SetAsFloat(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
    Q_Cheque.Open();
}

void TF_Identificacao_Credito_Detalhe::ComboBox2Change(QObject*) {
    ePesqCheque->clear();
    const bool numero = ComboBox2->ItemIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{edBanco, edAgencia, edConta, Label10, Label11, Label12}) w->setVisible(numero);
    for (TEdit* e : {edBanco, edAgencia, edConta}) e->clear();
    ePesqCheque->setFixedWidth(numero ? 75 : 345);
}

void TF_Identificacao_Credito_Detalhe::ePesqChequeChange(QObject*) {
    const bool texto = !ePesqCheque->Text().isEmpty();
    b_baixarCh->setEnabled(texto);
    b_baixardetalheCh->setEnabled(texto);
}

void TF_Identificacao_Credito_Detalhe::b_ChequeClick(QObject*) {
    ePesqCheque->setFocus();
    const QString sql = QStringLiteral(
        "SELECT /*PRG # 6359*/ C.SEQUENCIAL_CHEQUE_PRE \"Chave\", C.NUMERO_CHEQUE \"Cheque\", C.CODIGO_BARRA \"Código Barra\","
        " C.CODIGO_BANCO \"Banco\", C.CODIGO_AGENCIA \"Agência\", C.NUMERO_CONTA \"Conta\", I.Cifra \"Moeda\","
        " C.VALOR \"Valor\", C.VENCIMENTO \"Data Vencimento\", CL.RAZAO_SOCIAL \"Cliente\","
        " TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, :data) \"Valor Aberto\","
        " TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, :data) \"Valor Atualizado\""
        " FROM TORVA_FIN.CHEQUE_PRE C, TORVA_FIN.CLIENTE CL, TORVA_FIN.INDICE I"
        " WHERE CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND I.CODIGO_INDICE   = C.CODIGO_INDICE"
        " AND C.DATA_BAIXA IS NULL AND C.CODIGO_INDICE = :indice AND ") + DaEmpresaNaCaixa(QStringLiteral("C.CODIGO_EMPRESA_LOCAL"));
    const QVariantMap valores = {{QStringLiteral("data"), Credito().FieldByName("DATA").AsDateTime()},
                                 {EmpresaNaCaixa, Empresa()},
                                 {QStringLiteral("indice"), Credito().FieldByName("CODIGO_INDICE").AsFloat()}};
    const QVariant chave = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgStyle::pgWordSearch, valores);
    if (chave.isNull() || !chave.isValid()) return;
    auto campo = [&](const char* nome) {
        return VariantToText(BuscaValor("TORVA_FIN.CHEQUE_PRE", QString::fromLatin1(nome), "SEQUENCIAL_CHEQUE_PRE", {}, chave));
    };
    switch (ComboBox2->ItemIndex()) {
    case 1:
        ePesqCheque->SetText(campo("NUMERO_CHEQUE"));
        edBanco->SetText(campo("CODIGO_BANCO"));
        edAgencia->SetText(campo("CODIGO_AGENCIA"));
        edConta->SetText(campo("NUMERO_CONTA"));
        break;
    case 2: ePesqCheque->SetText(campo("CODIGO_BARRA")); break;
    default: ePesqCheque->SetText(VariantToText(chave));
    }
}

void TF_Identificacao_Credito_Detalhe::LocalizaCheque() {
    if (ePesqCheque->Text().isEmpty()) return;
    auto q = NovaQuery({"SELECT /*PRG # 6359*/ C.SEQUENCIAL_CHEQUE_PRE CHAVE, C.CODIGO_INDICE, C.CODIGO_CLIENTE",
                        "FROM   TORVA_FIN.CHEQUE_PRE C ", "WHERE  " + DaEmpresaNaCaixa("C.CODIGO_EMPRESA_LOCAL"),
                        "AND    C.DATA_BAIXA IS NULL ",
                        "AND    C.SEQUENCIAL_CHEQUE_PRE = DECODE(:SEQUENCIAL,0,C.SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL)",
                        "AND    TO_NUMBER(C.NUMERO_CHEQUE) = DECODE(:CHEQUE, 0, TO_NUMBER(C.NUMERO_CHEQUE), :CHEQUE) "});
    double sequencial = 0, numero = 0;
    const QString texto = ePesqCheque->Text();
    switch (ComboBox2->ItemIndex()) {
    case 0: sequencial = StrToFloat(texto); break;
    case 1:
        numero = StrToFloat(texto);
        q->SQL.Add("AND C.CODIGO_AGENCIA = :agencia");
        q->SQL.Add(" AND C.CODIGO_BANCO = :banco");
        q->SQL.Add(" AND TO_NUMBER(C.NUMERO_CONTA) = :conta");
        q->ParamByName("agencia").SetAsFloat(StrToFloat(edAgencia->Text()));
        q->ParamByName("banco").SetAsFloat(StrToFloat(edBanco->Text()));
        q->ParamByName("conta").SetAsFloat(StrToFloat(edConta->Text()));
        break;
    default:
        // A cheque's bar code has more digits than a floating value keeps.
        StrToFloat(texto);
        q->SQL.Add("AND C.CODIGO_BARRA = :codigo_barra");
        q->ParamByName("codigo_barra").SetAsString(texto.trimmed());
    }
    q->ParamByName(EmpresaNaCaixa).SetAsFloat(Empresa());
    q->ParamByName("SEQUENCIAL").SetAsFloat(sequencial);
    q->ParamByName("CHEQUE").SetAsFloat(numero);
    q->Open();
    cheque_selecionado = q->IsEmpty() ? 0 : q->FieldByName("CHAVE").AsFloat();
    if (!q->IsEmpty() && q->FieldByName("CODIGO_INDICE").AsInteger() != Credito().FieldByName("CODIGO_INDICE").AsInteger()) {
        ePesqCheque->clear();
        Recusa(MoedaDiferente, ePesqCheque);
    }
    if (q->IsEmpty()) {
        ePesqCheque->clear();
        Recusa(QStringLiteral("Cheque Inexistente nesta empresa!"), ePesqCheque);
    }
}

void TF_Identificacao_Credito_Detalhe::Q_ChequeAfterInsert(TDataSet& baixa) {
    try {
        const bool calcularJuro =
            BuscaValor("TORVA_FIN.tipo_baixa", "calcular_juro", "codigo_tipo_baixa", {}, Credito().FieldByName("CODIGO_TIPO_BAIXA").AsFloat())
                .toInt() == 1;
        // The surcharge accounts go as numbers, which the check before the
        // post turns into account codes.
        auto parametros = NovaQuery(
            {"Select /*PRG # 6359*/ CA1.Conta Rec_Acrescimo1, CA2.Conta Rec_Acrescimo2, CD1.Conta Rec_Desconto1, CD2.Conta Rec_Desconto2, ",
             "       P.Rec_Acrescimo1_Multa, P.Rec_Acrescimo1_Mora, P.Rec_Acrescimo2_Multa, P.Rec_Acrescimo2_Mora,",
             "       P.Rec_Desconto1_Desconto_Ate, P.Rec_Desconto1_Abatimento, P.Rec_Desconto2_Desconto_Ate,",
             "       P.Rec_Desconto2_Abatimento",
             "  from TORVA_FIN.Parametros P, TORVA_FIS.Conta_Contabil CA1, TORVA_FIS.Conta_Contabil CA2,",
             "       TORVA_FIS.Conta_Contabil CD1, TORVA_FIS.Conta_Contabil CD2",
             " where P.Rec_Acrescimo1 = CA1.Codigo_Conta_Contabil(+)", "   and P.Rec_Acrescimo2 = CA2.Codigo_Conta_Contabil(+)",
             "   and P.Rec_Desconto1 = CD1.Codigo_Conta_Contabil(+)", "   and P.Rec_Desconto2 = CD2.Codigo_Conta_Contabil(+)",
             "   and P.codigo_empresa = :empresa"});
        parametros->ParamByName("empresa").SetAsFloat(Empresa());
        parametros->Open();
        if (parametros->IsEmpty())
            Recusa(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!"), nullptr, TMsgDlgType::mtWarning);
        const bool moraNoAcrescimo1 = parametros->FieldByName("REC_ACRESCIMO1_MORA").AsInteger() == 1;

        TQuery& C = Q_Cheque_Selecionado;
        C.Close();
        C.ParamByName("CHEQUE").SetAsInteger(qint64(cheque_selecionado));
        C.ParamByName("DATA_BASE").SetAsDateTime(Credito().FieldByName("DATA").AsDateTime());
        C.Open();
        if (C.FieldByName("CODIGO_INDICE").AsInteger() != Credito().FieldByName("CODIGO_INDICE").AsInteger()) Recusa(MoedaDiferente);
        baixa.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
        baixa.FieldByName("SEQUENCIAL_CHEQUE_PRE").SetAsFloat(cheque_selecionado);
        baixa.FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(Credito().FieldByName("CODIGO_TIPO_BAIXA").AsFloat());
        baixa.FieldByName("TIPO").SetAsInteger(1);
        cxDateEdit2->CheckTyped(true);
        if (Credito().FieldByName("DATA").AsDateTime() > cxDateEdit2->Date())
            Recusa(QStringLiteral("Data da Identificação não pode ser menor que a data de entrada do crédito!"), cxDateEdit2);
        baixa.FieldByName("DATA").SetAsDateTime(cxDateEdit2->Date());
        baixa.FieldByName("DATA_DIA").SetAsDateTime(DateOf(Now()));
        for (const char* campo : {"VENCIMENTO", "NUMERO_CHEQUE", "CODIGO_ESPECIE", "CLIENTE", "VALOR_ATUALIZADO", "VALOR_ABERTO",
                                  "VALOR_ABERTO_DIA", "VALOR"})
            baixa.FieldByName(campo).SetValue(C.FieldByName(campo).Value());
        const TFigurasBaixa valores = FigurasDoCheque(C.FieldByName("VALOR_ABERTO").AsFloat(),
                                                         C.FieldByName("VALOR_ATUALIZADO").AsFloat(), calcularJuro, moraNoAcrescimo1);
        baixa.FieldByName("VALOR_BRUTO").SetAsFloat(valores.valor_bruto);
        baixa.FieldByName("VALOR_LIQUIDO").SetAsFloat(valores.valor_liquido);
        baixa.FieldByName("ACRESCIMO1").SetAsFloat(valores.acrescimo1);
        baixa.FieldByName("ACRESCIMO2").SetAsFloat(valores.acrescimo2);
        baixa.FieldByName("DESCONTO1").SetAsFloat(0);
        baixa.FieldByName("DESCONTO2").SetAsFloat(0);
        if (valores.acrescimo1 != 0) baixa.FieldByName("CONTA_CA1").SetValue(parametros->FieldByName("REC_ACRESCIMO1").Value());
        if (valores.acrescimo2 != 0) baixa.FieldByName("CONTA_CA2").SetValue(parametros->FieldByName("REC_ACRESCIMO2").Value());
        C.Close();
    } catch (...) {
        baixa.Cancel();
        throw;
    }
}

void TF_Identificacao_Credito_Detalhe::Q_ChequeBeforePost(TDataSet& baixa) {
    ValidaContas(baixa);
    auto nomes = NovaQuery({"Select /*PRG # 6359*/ (c.codigo_cliente||' - '||c.razao_social)Cliente, e.codigo_especie, p.numero_cheque",
                            "FROM TORVA_FIN.cheque_pre p, TORVA_FIN.cliente c, TORVA_FIN.especie_titulo e ",
                            "WHERE p.sequencial_cheque_pre = :Sequencial AND c.codigo_cliente = p.codigo_cliente",
                            "AND e.sequencial_especie_titulo = p.sequencial_especie_titulo"});
    nomes->ParamByName("Sequencial").SetAsFloat(baixa.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsFloat());
    nomes->Open();
    for (const char* campo : {"NUMERO_CHEQUE", "CODIGO_ESPECIE", "CLIENTE"}) baixa.FieldByName(campo).SetValue(nomes->FieldByName(campo).Value());
    SomaEVerificaTotal(baixa);
}

void TF_Identificacao_Credito_Detalhe::Q_ChequeBeforeDelete(TDataSet& baixa) {
    auto q = NovaQuery({"DELETE /*PRG # 6359*/ TORVA_FIN.credito_identificado_cheque", " WHERE sequencial_movimento_bancario = :movimento",
                        "   AND sequencial_cheque_pre         = :cheque"});
    q->ParamByName("movimento").SetAsFloat(baixa.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
    q->ParamByName("cheque").SetAsFloat(baixa.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsFloat());
    q->ExecSQL();
}

void TF_Identificacao_Credito_Detalhe::b_baixardetalheChClick(QObject*) {
    LocalizaCheque();
    GravaCreditoAntesDaBaixa();
    F_Identificacao_Credito_Cheque->NovaBaixa(Q_Cheque);
    CalculaValorTotal(0);
    ePesqCheque->clear();
    ePesqCheque->setFocus();
}

// The settlement, its link and the credit's identification date in the
// save's one transaction, so that no settlement is counted without its
// link; a declined movement date
// leaves the new row to be cancelled.
void TF_Identificacao_Credito_Detalhe::b_baixarChClick(QObject*) {
    LocalizaCheque();
    GravaCreditoAntesDaBaixa();
    try {
        Q_Cheque.Insert();
        F_Identificacao_Credito_Cheque->GravaSemMostrar(Q_Cheque, [this](bool Exclusao) {
            if (Exclusao) return;
            InsereCreditoIdentificadoCheque(QStringLiteral("6359"), Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat(),
                                            Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat(), cheque_selecionado);
        });
        if (Q_Cheque.State() == TDataSetState::dsInsert) Q_Cheque.Cancel();
    } catch (...) {
        AbreCheques();
        throw;
    }
    CalculaValorTotal(0);
    ePesqCheque->clear();
    ePesqCheque->setFocus();
}

void TF_Identificacao_Credito_Detalhe::b_ModificaChClick(QObject*) {
    if (Q_Cheque.IsEmpty()) return;
    F_Identificacao_Credito_Cheque->ModificaBaixa(Q_Cheque);
    CalculaValorTotal(0);
}

void TF_Identificacao_Credito_Detalhe::b_excluiChClick(QObject*) {
    if (Q_Cheque.IsEmpty()) return;
    F_Identificacao_Credito_Cheque->ExcluiBaixa(Q_Cheque);
    CalculaValorTotal(0);
    B_Sair->setEnabled(true);
}
