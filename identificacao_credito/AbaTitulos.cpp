// The credit form's "Títulos" tab: receivable titles settled against the
// credit, each a receipt on the credit's movement and its link.

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/DetalheControles.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "identificacao_credito/C_Baixa_Credito.h"
#include "identificacao_credito/CalculoBaixa.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/KeyHandling.h"

namespace {

const QString NaoAutorizado = QStringLiteral(
    "Atenção! Não é permitido incluir Títulos a Receber originados de Notas de Saída não autorizada!");
const QString NaoAutorizadoDetalhes = QStringLiteral(
    "Atenção! Não é permitdo incluir Títulos a Receber originados de Notas de Saída não autorizada!");
const QString ForaDaRedeDoCliente = QStringLiteral(
    "Atenção! Não é permitido informar títulos de clientes diferente do Cliente informado na Identificação de Crédito "
    "ou que não pertençam a mesma rede!");
const QString RedeDoNovoTitulo = QStringLiteral(
    "Atenção! Operação não permitida! Os Títulos vinculados não pertencem ao mesmo Cliente ou a mesma Rede do Cliente "
    "da Identificação de Crédito! Por favor, verifique.");

const QStringList SqlLocalizaTitulo = {
    "SELECT /*PRG # 6359*/ sequencial_titulo_receber, codigo_empresa_local ", "  FROM TORVA_FIN.titulo_receber",
    " WHERE data_baixa IS NULL"};

// The condition of each search criterion, with its parameter.
const QString CondicaoTitulo[] = {" AND sequencial_titulo_receber = :sequencial_titulo_receber",
                                  " AND numero_titulo = :numero_titulo", " AND numero_titulo_banco = :numero_titulo_banco"};
const QString CondicaoAprovacao[] = {"   and t.sequencial_titulo_receber = :sequencial_titulo_receber",
                                     "   and t.numero_titulo = :numero_titulo", "   and t.numero_titulo_banco = :numero_titulo_banco"};

// The factor from the title's index to the account's at a date, when foreign currencies are in use.
QString Conversao(const QString& data) {
    return "(CASE WHEN cs.moeda_estrangeira1 IS NOT NULL AND v.codigo_indice <> :indice_conta"
           " THEN TORVA_FIN.conversao_moedas(v.codigo_indice,:indice_conta," + data + ",'R') ELSE 1 END)";
}

QString Figura(const char* funcao, const QString& data) {
    return QStringLiteral("       TORVA_FIN.pkg_titulo_receber.%1(v.sequencial_titulo_receber,%2) * %3 %1,")
        .arg(QLatin1String(funcao), data, Conversao(data));
}

bool Ligado(TQuery& q, const char* campo) { return q.FieldByName(campo).AsInteger() == 1; }

const QString BrutoAlemDoTitulo = QStringLiteral("Total de Valor Bruto maior que Valor do Título!");

// What the title has open at the receipt's base day, in the credit's
// currency as the receipt's figures are, read again under the title row's
// lock: another clerk's receipt of it, committed meanwhile, counts.
qint64 AbertoDoTituloSobTrava(double titulo, TDateTime base, double indice) {
    TravaLinha(QStringLiteral("TORVA_FIN.TITULO_RECEBER"), QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), titulo);
    auto q = NovaQuery({"select /*PRG # 6359*/" + Figura("valor_aberto", QStringLiteral(":data_base")).chopped(1),
                        "  from TORVA_FIN.titulo_receber v, TORVA.config_torva cs",
                        " where v.sequencial_titulo_receber = :sequencial_titulo_receber"});
    q->ParamByName("sequencial_titulo_receber").SetAsFloat(titulo);
    q->ParamByName("data_base").SetAsDateTime(base);
    q->ParamByName("indice_conta").SetAsFloat(indice);
    q->Open();
    return Centavos(q->Fields(0).AsFloat());
}

// The receipt's default account of an amount: the parameter's number, or none.
void ContaPadrao(TDataSet& baixa, const char* conta, double valor, const TField& padrao) {
    if (valor != 0) baixa.FieldByName(conta).SetValue(padrao.Value());
    else baixa.FieldByName(conta).Clear();
}

}  // namespace

void TF_Identificacao_Credito_Detalhe::CriaAbaTitulos() {
    ComboBox1 = Named(new TComboBox(TabSheet1), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Chave"), QStringLiteral("Número Título"), QStringLiteral("Código Barras")});
    edPesquisa = Named(new TEdit(TabSheet1), "edPesquisa");
    edPesquisa->OnChange = [this](QObject* s) { edPesquisaChange(s); };
    b_titulos = Botao(TabSheet1, "b_titulos", QStringLiteral("..."), [this](QObject* s) { b_titulosClick(s); });
    F3Clicks(edPesquisa, b_titulos);
    cxDateEdit1 = Named(new TDateTimeEdit(TabSheet1), "cxDateEdit1");
    std::tie(b_baixar, b_baixardetalhe) = BotoesDeBaixa(TabSheet1, "b_baixar", [this](QObject* s) { b_baixarClick(s); },
                                                        "b_baixardetalhe", [this](QObject* s) { b_baixardetalheClick(s); });
    edPesquisaChange(edPesquisa);
    Adiciona1->setText(QStringLiteral("Baixar (&Detalhes)"));
    Adiciona1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    Adiciona1->OnClick = [this](QObject* s) { b_baixardetalheClick(s); };
    for (TMenuItem* item : {Modifica1, Exclui1}) {
        item->setVisible(false);
        item->setEnabled(false);
    }
    PopupMenu2->AttachTo(edPesquisa);

    MontaGrade(this, TabSheet1,
               {&DBGrid1, "DBGrid1",
                ColunasDasBaixas("SEQUENCIAL_TITULO_RECEBER", GridColumn("NUMERO_TITULO", "Título", 65),
                                 GridColumn("FAVORECIDO", "Cliente", 230)),
                &Q_Titulo, &PopupMenu3, "PopupMenu3",
                {Modifica(&b_modifica, "b_modifica", [this](QObject* s) { b_modificaClick(s); }, &MenuItem2, "MenuItem2"),
                 Exclui(&b_exclui, "b_exclui", [this](QObject* s) { b_excluiClick(s); }, &MenuItem3, "MenuItem3")},
                true});
    DBText2 = MontaAba(TabSheet1,
                       Fileira({Rotulo(QStringLiteral("&Critério"), ComboBox1), ComboBox1, edPesquisa, b_titulos,
                                Rotulo(QStringLiteral("Data &Identificação"), cxDateEdit1), cxDateEdit1, b_baixar, b_baixardetalhe}),
                       DBGrid1, {b_modifica, b_exclui}, "DBText2");

    Q_Titulo.Name = "Q_Titulo";
    Q_Titulo.SQL.Assign(
        {"select /*PRG # 6359*/ t.numero_titulo, t.valor, t.data_vencimento, t.codigo_indice,",
         "       substr(TORVA_FIN.descricao_titulo_receber(t.sequencial_titulo_receber),0,40) favorecido,",
         "       (cli.codigo_cliente||' - '||cli.razao_social) cliente, cli.codigo_cliente,",
         "       cli.razao_social razao_social_cliente, cli.nome_fantazia nome_fantasia_cliente,",
         "       0 valor_aberto, to_date(null) data_Dia, to_date(null) data_base, 0 valor_aberto_dia, e.codigo_especie,",
         "       ca1.conta conta_ca1, ca2.conta conta_ca2, cd1.conta conta_cd1, cd2.conta conta_cd2,",
         "       ca1.descricao descricao_conta_ca1, ca2.descricao descricao_conta_ca2,",
         "       cd1.descricao descricao_conta_cd1, cd2.descricao descricao_conta_cd2,",
         "       r.*, (r.desconto1 + r.desconto2) descontos, (r.acrescimo1 + r.acrescimo2) acrescimos,",
         "       r.id_recebimento_titulo, ci.id_credito_identificado, t.sequencial_titulo_receber",
         "  from TORVA_FIN.RECEBIMENTO_TITULO r, TORVA_FIN.CREDITO_IDENTIFICADO ci, TORVA_FIN.TITULO_RECEBER t,",
         "       TORVA_FIN.CLIENTE cli, TORVA_FIN.ESPECIE_TITULO e, TORVA_FIS.CONTA_CONTABIL ca1,",
         "       TORVA_FIS.CONTA_CONTABIL ca2, TORVA_FIS.CONTA_CONTABIL cd1, TORVA_FIS.CONTA_CONTABIL cd2",
         " where r.id_recebimento_titulo = ci.id_recebimento_titulo",
         "   and t.sequencial_titulo_receber = r.sequencial_titulo_receber",
         "   and nvl(t.situacao_aprovacao,'A') = 'A'",
         "   and cli.codigo_cliente = t.codigo_cliente",
         "   and e.sequencial_especie_titulo = t.sequencial_especie_titulo",
         "   and r.conta_acrescimo1 = ca1.codigo_conta_contabil(+)",
         "   and r.conta_acrescimo2 = ca2.codigo_conta_contabil(+)",
         "   and r.conta_desconto1 = cd1.codigo_conta_contabil(+)",
         "   and r.conta_desconto2 = cd2.codigo_conta_contabil(+)",
         "   and r.sequencial_movimento_bancario = :sequencial_movimento_bancario"});
    // The placeholders a new receipt fills keep their kind on an empty grid.
    Q_Titulo.FieldDefs = {{"FAVORECIDO", TFieldType::ftString, 40}, {"CLIENTE", TFieldType::ftString, 80},
                          {"VALOR_ABERTO", TFieldType::ftFloat},    {"DATA_DIA", TFieldType::ftDateTime},
                          {"DATA_BASE", TFieldType::ftDateTime},    {"VALOR_ABERTO_DIA", TFieldType::ftFloat},
                          {"DESCONTOS", TFieldType::ftFloat},       {"ACRESCIMOS", TFieldType::ftFloat}};
    Q_Titulo.CachedUpdates = true;
    Q_Titulo.UpdateObject = &Upd_Titulo_Aberto;
    Q_Titulo.AfterOpen = [](TDataSet& d) {
        for (const char* campo : {"VALOR", "VALOR_BRUTO", "VALOR_LIQUIDO", "VALOR_ABERTO", "ACRESCIMO1", "DESCONTO1", "ACRESCIMO2",
                                  "DESCONTO2", "ACRESCIMOS", "DESCONTOS", "VALOR_ABERTO_DIA"})
            d.FieldByName(campo).DisplayFormat = QStringLiteral("##,###,##0.00");
        d.FieldByName("VALOR_COTACAO").DisplayFormat = QStringLiteral(",0.0000");
    };
    Q_Titulo.AfterInsert = [this](TDataSet& d) { Q_TituloAfterInsert(d); };
    Q_Titulo.BeforePost = [this](TDataSet& d) { Q_TituloBeforePost(d); };
    Q_Titulo.AfterPost = [this](TDataSet& d) { Q_TituloAfterPost(d); };
    const QStringList colunas = {"id_recebimento_titulo", "sequencial_titulo_receber", "sequencial_movimento_bancario",
                                 "codigo_tipo_baixa",     "DATA",                      "valor_bruto",
                                 "valor_liquido",         "acrescimo1",                "acrescimo2",
                                 "desconto1",             "desconto2",                 "conta_acrescimo1",
                                 "conta_acrescimo2",      "conta_desconto1",           "conta_desconto2",
                                 "moeda_recebimento",     "valor_cotacao",             "valor_bruto2",
                                 "tc_valor"};
    Upd_Titulo_Aberto.InsertSQL.Assign({"insert into /*PRG # 6359*/ TORVA_FIN.RECEBIMENTO_TITULO (" + colunas.join(", ") + ")",
                                        "values (:" + colunas.join(", :") + ")"});
    Upd_Titulo_Aberto.ModifySQL.Assign({"update /*PRG # 6359*/ TORVA_FIN.RECEBIMENTO_TITULO",
                                        "   set conta_acrescimo1 = :conta_acrescimo1, conta_acrescimo2 = :conta_acrescimo2,",
                                        "       conta_desconto1 = :conta_desconto1, conta_desconto2 = :conta_desconto2",
                                        " where id_recebimento_titulo = :OLD_id_recebimento_titulo"});
    Upd_Titulo_Aberto.DeleteSQL.Assign({"delete /*PRG # 6359*/ from TORVA_FIN.RECEBIMENTO_TITULO",
                                        " where id_recebimento_titulo = :OLD_id_recebimento_titulo"});

    const QString base = QStringLiteral(":data_base");
    const QString hoje = QStringLiteral("trunc(Sysdate)");
    Q_Titulo_Selecionado.SQL.Assign(
        {"select /*PRG # 6359*/ v.codigo_empresa_local, v.sequencial_titulo_receber, v.abatimento, v.desconto, v.data_desconto,",
         "       v.valor, e.codigo_especie, v.numero_titulo, v.data_vencimento, :data_base Data_base, trunc(Sysdate) Data_Dia,",
         "       v.codigo_indice, (cli.codigo_cliente||' - '||cli.razao_social) cliente,", Figura("valor_multa", base),
         Figura("valor_mora", base), Figura("valor_atualizado", base), Figura("valor_aberto", base),
         "       TORVA_FIN.pkg_titulo_receber.valor_aberto(v.sequencial_titulo_receber," + hoje + ") * " + Conversao(hoje) +
             " valor_aberto_Dia,",
         "       nvl(trunc(:data_base) - trunc(v.data_vencimento_original), 0) dias_atraso,",
         "       TORVA_FIN.conversao_moedas(v.codigo_indice,:indice_conta,:data_base,'R') valor_cotacao,",
         "       substr(TORVA_FIN.descricao_titulo_receber(v.sequencial_titulo_receber),0,40) favorecido",
         "  from TORVA_FIN.titulo_receber v, TORVA.config_torva cs, TORVA_FIN.especie_titulo e, TORVA_FIN.cliente cli",
         " where v.sequencial_titulo_receber = :sequencial_titulo_receber", "   and nvl(v.situacao_aprovacao,'A') = 'A'",
         "   and e.sequencial_especie_titulo = v.sequencial_especie_titulo", "   and cli.codigo_cliente = v.codigo_cliente"});
    Q_Parametros.SQL.Assign(
        {"select /*PRG # 6359*/ ca1.conta conta_acrescimo1, ca2.conta conta_acrescimo2, cd1.conta conta_desconto1,",
         "       cd2.conta conta_desconto2, p.rec_acrescimo1_multa multa1, p.rec_acrescimo1_mora mora1,",
         "       p.rec_acrescimo2_multa multa2, p.rec_acrescimo2_mora mora2, p.rec_desconto1_desconto_ate desconto_ate1,",
         "       p.rec_desconto1_abatimento abatimento1, p.rec_desconto2_desconto_ate desconto_ate2,",
         "       p.rec_desconto2_abatimento abatimento2",
         "  from TORVA_FIN.parametros p, TORVA_FIS.conta_contabil ca1, TORVA_FIS.conta_contabil ca2,",
         "       TORVA_FIS.conta_contabil cd1, TORVA_FIS.conta_contabil cd2",
         " where p.rec_acrescimo1 = ca1.codigo_conta_contabil(+)", "   and p.rec_acrescimo2 = ca2.codigo_conta_contabil(+)",
         "   and p.rec_desconto1 = cd1.codigo_conta_contabil(+)", "   and p.rec_desconto2 = cd2.codigo_conta_contabil(+)",
         "   and p.codigo_empresa = :codigo_empresa"});
    Q_ValidaConta.SQL.Assign(
        {"select /*PRG # 6359*/ c.codigo_conta_contabil, c.ativa,",
         "       TORVA_FIS.pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) possui_filhos",
         "  from TORVA_FIS.conta_contabil c", " where c.conta = :numero_conta",
         "   and (c.codigo_empresa = :codigo_empresa or c.codigo_empresa in",
         "        (select f.codigo_empresa from TORVA_FIS.filial f where f.codigo_empresa_filial = :codigo_empresa))"});
    // The currency goes with the settlement's transaction: a settlement
    // that fails leaves no currency behind.
    Q_AtualizaMoeda.SQL.Assign(
        {"BEGIN",
         "  UPDATE /*PRG # 6359*/ TORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = :MOEDA_RECEBIMENTO",
         "   WHERE CHAVE = :SEQUENCIAL_TITULO_RECEBER;",
         "  INSERT /*PRG# 6024*/ INTO TORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA)",
         "  SELECT :SEQUENCIAL_TITULO_RECEBER, :MOEDA_RECEBIMENTO FROM DUAL",
         "   WHERE NOT EXISTS (SELECT 1 FROM TORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = :SEQUENCIAL_TITULO_RECEBER);",
         "END;"});
    Q_AtualizaEmpresaLocal.SQL.Assign({"BEGIN", "  UPDATE /*PRG # 6359*/ TORVA_FIN.titulo_receber",
                                       "     SET codigo_empresa_local = :codigo_empresa_local",
                                       "   WHERE sequencial_titulo_receber = :sequencial_titulo_receber;",
                                       "END;"});
}

void TF_Identificacao_Credito_Detalhe::AbreTitulos() {
    Q_Titulo.Close();
    Q_Titulo.ParamByName("sequencial_movimento_bancario").SetAsFloat(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
    Q_Titulo.Open();
}

void TF_Identificacao_Credito_Detalhe::edPesquisaChange(QObject*) {
    const bool texto = !edPesquisa->Text().isEmpty();
    b_baixar->setEnabled(texto);
    b_baixardetalhe->setEnabled(texto);
}

bool TF_Identificacao_Credito_Detalhe::NumeroTituloCodigoBarras(const QString& CodigoBarras, QString& Resultado) {
    auto q = NovaQuery({"SELECT /*PRG # 6359*/ pos_id_titulo_codigo_barra,", "       tam_id_titulo_codigo_barra",
                        "  FROM TORVA_FIN.banco ", " WHERE codigo_banco = :banco"});
    q->ParamByName("banco").SetAsInteger(StrToIntDef(CodigoBarras.left(3), 0));
    q->Open();
    if (q->IsEmpty()) return false;
    Resultado = CodigoBarras.mid(int(q->FieldByName("POS_ID_TITULO_CODIGO_BARRA").AsInteger()) - 1,
                                 int(q->FieldByName("TAM_ID_TITULO_CODIGO_BARRA").AsInteger()));
    return true;
}

std::unique_ptr<TQuery> TF_Identificacao_Credito_Detalhe::LocalizaTitulo() {
    const int criterio = ComboBox1->ItemIndex();
    const QString texto = edPesquisa->Text();
    auto busca = [&](const QVariant& valor) {
        auto q = NovaQuery(SqlLocalizaTitulo + QStringList{CondicaoTitulo[criterio], "   AND " + DaEmpresaNaCaixa("codigo_empresa")});
        q->ParamByName(EmpresaNaCaixa).SetAsFloat(Empresa());
        TParam& p = q->Params()[0];
        if (criterio == 0) p.SetAsFloat(StrToFloat(texto));
        else p.SetAsString(valor.toString());
        q->Open();
        return q;
    };
    if (criterio != 2) return busca(texto);
    const QString codigo = texto.trimmed();
    QString numero;
    if (!NumeroTituloCodigoBarras(codigo, numero)) numero = codigo;
    auto q = busca(numero);
    return q->IsEmpty() && numero != codigo ? busca(codigo) : std::move(q);
}

QString TF_Identificacao_Credito_Detalhe::SituacaoAprovacaoTitulo() {
    const int criterio = ComboBox1->ItemIndex();
    auto q = NovaQuery({"SELECT /*PRG # 6359*/ nvl(t.situacao_aprovacao,'A')situacao_aprovacao",
                        "  FROM TORVA_FIN.titulo_receber t", " WHERE t.data_baixa IS NULL",
                        "   and t.codigo_empresa = :codigo_empresa", CondicaoAprovacao[criterio]});
    q->ParamByName("codigo_empresa").SetAsFloat(F_Identificacao_Credito->Empresa());
    TParam& valor = q->Params()[1];
    if (criterio == 0) valor.SetAsInteger(StrToIntDef(edPesquisa->Text().trimmed(), 0));
    else valor.SetAsString(edPesquisa->Text().trimmed());
    q->Open();
    return q->IsEmpty() ? QStringLiteral("A") : q->Fields(0).AsString();
}

void TF_Identificacao_Credito_Detalhe::b_titulosClick(QObject*) {
    edPesquisa->setFocus();
    QString sql = QStringLiteral(
        "select /*PRG # 6359*/ t.sequencial_titulo_receber \"Chave\", t.numero_titulo \"Número Título\","
        " t.numero_titulo_banco \"Número Título Banco\", i.cifra \"Moeda\", t.valor \"Valor\","
        " t.valor_recebido \"Valor Recebido\", t.codigo_cliente \"Cliente\", c.razao_social \"Razão Social\","
        " t.data_emissao \"Data Emissão\", t.data_vencimento \"Data Vencimento\","
        " t.data_vencimento_original \"Vencimento Original\""
        " from TORVA_FIN.titulo_receber t, TORVA_FIN.indice i, TORVA_FIN.cliente c"
        " where t.data_baixa IS NULL and nvl(t.situacao_aprovacao,'A') = 'A'"
        " and i.codigo_indice  = t.codigo_indice and c.codigo_cliente = t.codigo_cliente and ");
    sql += DaEmpresaNaCaixa(QStringLiteral("t.codigo_empresa"));
    QVariantMap valores{{EmpresaNaCaixa, Empresa()}};
    if (const QString cliente = DbCliente->Text().trimmed(); !cliente.isEmpty()) {
        sql += QStringLiteral(
            " and (t.codigo_cliente = :codigo_cliente or exists (select 1 from TORVA_FIN.cliente c2, TORVA_FIN.cliente c1"
            " where c2.cgc_matriz = c1.cgc_matriz and c1.cgc_matriz is not null"
            " and c2.codigo_cliente = t.codigo_cliente and c1.codigo_cliente = :codigo_cliente))");
        valores.insert(QStringLiteral("codigo_cliente"), StrToFloat(cliente));
    }
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, ComboBox1->ItemIndex() + 1, 2, 1, pgStyle::pgWordSearch, valores);
    edPesquisa->SetText(escolhido.isNull() || !escolhido.isValid() ? QString() : VariantToText(escolhido));
}

void TF_Identificacao_Credito_Detalhe::Q_TituloAfterInsert(TDataSet& baixa) {
    try {
        const auto titulo = LocalizaTitulo();
        if (titulo->IsEmpty()) {
            edPesquisa->clear();
            Recusa(QStringLiteral("Título receber inexistente nesta empresa!"), edPesquisa);
        }
        const double chave = titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
        const TField& indice = Credito().FieldByName("CODIGO_INDICE");
        if (LeConfiguracao("conta_moeda_internacional").toInt() == 1) AtualizaMoeda(chave, indice.AsFloat());
        Q_Titulo_Selecionado.Close();
        Q_Titulo_Selecionado.ParamByName("sequencial_titulo_receber").SetAsFloat(chave);
        cxDateEdit1->CheckTyped(true);
        Q_Titulo_Selecionado.ParamByName("data_base").SetAsDateTime(cxDateEdit1->Date());
        Q_Titulo_Selecionado.ParamByName("indice_conta").SetAsFloat(indice.AsFloat());
        Q_Titulo_Selecionado.Open();
        TQuery& T = Q_Titulo_Selecionado;
        const QString empresa = QString::number(qint64(Empresa()));
        const QString local = T.FieldByName("CODIGO_EMPRESA_LOCAL").AsString();
        if (local != empresa) {
            const QString pergunta = "O Título não pertence a mesma empresa da conta seleciona.Deseja alterar a empresa local (" + local +
                                     ") para a mesma empresa da conta (" + empresa + ")?";
            if (MessageDlg(pergunta, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) Abort();
            Q_AtualizaEmpresaLocal.ParamByName("codigo_empresa_local").SetAsFloat(Empresa());
            Q_AtualizaEmpresaLocal.ParamByName("sequencial_titulo_receber").SetAsFloat(chave);
            Q_AtualizaEmpresaLocal.ExecSQL();
        }
        Q_Parametros.Close();
        Q_Parametros.ParamByName("codigo_empresa").SetAsFloat(Empresa());
        Q_Parametros.Open();
        if (Q_Parametros.IsEmpty()) Recusa(QStringLiteral("Parâmetros Financeiros inexistente nesta empresa!"));
        TQuery& P = Q_Parametros;

        // The discount holds until the credit's own date, not the identification date.
        TTituloEmAberto aberto;
        aberto.valor_aberto = T.FieldByName("VALOR_ABERTO").AsFloat();
        aberto.valor_atualizado = T.FieldByName("VALOR_ATUALIZADO").AsFloat();
        aberto.valor_multa = T.FieldByName("VALOR_MULTA").AsFloat();
        aberto.valor_mora = T.FieldByName("VALOR_MORA").AsFloat();
        aberto.desconto = T.FieldByName("DESCONTO").AsFloat();
        aberto.abatimento = T.FieldByName("ABATIMENTO").AsFloat();
        aberto.dias_atraso = int(T.FieldByName("DIAS_ATRASO").AsFloat());
        aberto.data_desconto = T.FieldByName("DATA_DESCONTO").AsDateTime();
        aberto.data_base = Credito().FieldByName("DATA").AsDateTime();
        const TParametrosBaixa parametros{Ligado(P, "MULTA1"),        Ligado(P, "MORA1"),       Ligado(P, "MULTA2"),
                                          Ligado(P, "MORA2"),         Ligado(P, "DESCONTO_ATE1"), Ligado(P, "ABATIMENTO1"),
                                          Ligado(P, "DESCONTO_ATE2"), Ligado(P, "ABATIMENTO2")};
        const TFigurasBaixa valores = FigurasDoTitulo(aberto, parametros);

        for (const char* campo : {"SEQUENCIAL_TITULO_RECEBER", "CLIENTE", "FAVORECIDO", "CODIGO_ESPECIE", "NUMERO_TITULO",
                                  "DATA_VENCIMENTO", "VALOR_ABERTO", "VALOR", "DATA_DIA", "VALOR_ABERTO_DIA", "DATA_BASE"})
            baixa.FieldByName(campo).SetValue(T.FieldByName(campo).Value());
        baixa.FieldByName("ID_RECEBIMENTO_TITULO").SetAsFloat(ProximoSequencial("TORVA_FIN.sq_receb_titulo"));
        baixa.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
        baixa.FieldByName("CODIGO_TIPO_BAIXA").SetAsFloat(Credito().FieldByName("CODIGO_TIPO_BAIXA").AsFloat());
        cxDateEdit1->CheckTyped(true);
        if (Credito().FieldByName("DATA").AsDateTime() > cxDateEdit1->Date())
            Recusa(QStringLiteral("Data da Identificação não pode ser menor que a data de entrada do crédito!"), cxDateEdit1);
        baixa.FieldByName("DATA").SetAsDateTime(cxDateEdit1->Date());
        baixa.FieldByName("VALOR_BRUTO").SetAsFloat(valores.valor_bruto);
        baixa.FieldByName("VALOR_LIQUIDO").SetAsFloat(valores.valor_liquido);
        baixa.FieldByName("ACRESCIMO1").SetAsFloat(valores.acrescimo1);
        baixa.FieldByName("ACRESCIMO2").SetAsFloat(valores.acrescimo2);
        baixa.FieldByName("DESCONTO1").SetAsFloat(valores.desconto1);
        baixa.FieldByName("DESCONTO2").SetAsFloat(valores.desconto2);
        ContaPadrao(baixa, "CONTA_CA1", valores.acrescimo1, P.FieldByName("CONTA_ACRESCIMO1"));
        ContaPadrao(baixa, "CONTA_CA2", valores.acrescimo2, P.FieldByName("CONTA_ACRESCIMO2"));
        ContaPadrao(baixa, "CONTA_CD1", valores.desconto1, P.FieldByName("CONTA_DESCONTO1"));
        ContaPadrao(baixa, "CONTA_CD2", valores.desconto2, P.FieldByName("CONTA_DESCONTO2"));
        baixa.FieldByName("MOEDA_RECEBIMENTO").SetAsFloat(indice.AsFloat());
        baixa.FieldByName("VALOR_COTACAO").SetAsFloat(T.FieldByName("VALOR_COTACAO").AsFloat());
        baixa.FieldByName("TC_VALOR").SetAsFloat(T.FieldByName("VALOR_COTACAO").AsFloat());
        baixa.FieldByName("CODIGO_INDICE").SetValue(T.FieldByName("CODIGO_INDICE").Value());
    } catch (...) {
        baixa.Cancel();
        throw;
    }
}

void TF_Identificacao_Credito_Detalhe::ValidaContas(TDataSet& baixa) {
    VerificaContasDaBaixa(baixa, Q_ValidaConta, Empresa(), {.Inexistente = false, .Inativa = true});
}

// A change writes only the accounts: the receipt's net already stands in
// the totals, so only a new one is added to them. The credit's row is
// locked first, inside the save's transaction: the totals read next are
// what no other save of it changes before this one ends.
void TF_Identificacao_Credito_Detalhe::SomaEVerificaTotal(TDataSet& baixa) {
    TravaLinha(QStringLiteral("TORVA_FIN.CREDITO_INDEFINIDO"), QStringLiteral("ID_CREDITO_INDEFINIDO"),
               Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    auto soma = [&](const char* a, const char* b) { return baixa.FieldByName(a).AsFloat() + baixa.FieldByName(b).AsFloat(); };
    baixa.FieldByName("ACRESCIMOS").SetAsFloat(soma("ACRESCIMO1", "ACRESCIMO2"));
    baixa.FieldByName("DESCONTOS").SetAsFloat(soma("DESCONTO1", "DESCONTO2"));
    const double novo = baixa.State() == TDataSetState::dsInsert ? baixa.FieldByName("VALOR_LIQUIDO").AsFloat() : 0;
    if (VerificaTotalCredito(novo)) {
        CalculaValorTotal(0);
        Abort();
    }
}

void TF_Identificacao_Credito_Detalhe::Q_TituloBeforePost(TDataSet& baixa) {
    ValidaContas(baixa);
    SomaEVerificaTotal(baixa);
    if (baixa.State() == TDataSetState::dsInsert &&
        Centavos(baixa.FieldByName("VALOR_BRUTO").AsFloat()) >
            AbertoDoTituloSobTrava(baixa.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(),
                                   baixa.FieldByName("DATA_BASE").AsDateTime(), Credito().FieldByName("CODIGO_INDICE").AsFloat()))
        Recusa(BrutoAlemDoTitulo);
    if (baixa_detalhes != 1 || !F_Identificacao_Credito_Titulo) return;
    F_Identificacao_Credito_Titulo->Atualiza_Valor();
    if (F_Identificacao_Credito_Titulo->New_ValorBruto > F_Identificacao_Credito_Titulo->Old_ValorBruto)
        Recusa(BrutoAlemDoTitulo);
}

void TF_Identificacao_Credito_Detalhe::Q_TituloAfterPost(TDataSet&) {
    HabilitaCabecalho();
    baixa_detalhes = 0;
}

void TF_Identificacao_Credito_Detalhe::GravaCreditoAntesDaBaixa() {
    if (!Editando()) return;
    Grava();
    AtualizaMovimentoBancario();
    Credito().Edit();
}

void TF_Identificacao_Credito_Detalhe::VerificaClienteDaPesquisa() {
    if (DbCliente->Text().trimmed().isEmpty()) return;
    const int criterio = ComboBox1->ItemIndex();
    ApagaClausulaIn(2);
    GravaClausulaIn(2, criterio == 0 ? QVariant(StrToFloat(edPesquisa->Text())) : QVariant(edPesquisa->Text()));
    if (!TitulosDoCliente(criterio)) Recusa(ForaDaRedeDoCliente, edPesquisa);
}

void TF_Identificacao_Credito_Detalhe::VerificaRedeTitulos(double Cliente) {
    if (!TitulosDaRede([&](double c) { return c == Cliente || MesmaRede(Cliente, c); })) Recusa(RedeDoNovoTitulo, edPesquisa);
}

void TF_Identificacao_Credito_Detalhe::InstrucaoRetirada(double Titulo) {
    if (InstrucaoRemessaTitulo(Titulo) <= 0) return;
    auto q = NovaQuery({"begin", " TORVA_FIN.pkg_instrucao_titulo.gerar_instrucao_retirada_auto(:sequencial_titulo_receber); ",
                        "end;  "});
    q->ParamByName("sequencial_titulo_receber").SetAsFloat(Titulo);
    q->ExecSQL();
}

double TF_Identificacao_Credito_Detalhe::InstrucaoRemessaTitulo(double Titulo) {
    auto q = NovaQuery({"select /*PRG # 6359*/ nvl(i.sequencial_titulo_receber,0) sequencial_titulo_receber",
                        "  from TORVA_FIN.instrucao_titulo i", " where i.sequencial_titulo_receber = :sequencial_titulo_receber",
                        "   and i.sequencial_remessa IS NOT NULL", "   and i.codigo_instrucao_cobranca = 1"});
    q->ParamByName("sequencial_titulo_receber").SetAsFloat(Titulo);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0).AsFloat();
}

void TF_Identificacao_Credito_Detalhe::AtualizaMoeda(double Titulo, double Indice) {
    Q_AtualizaMoeda.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(Titulo);
    Q_AtualizaMoeda.ParamByName("MOEDA_RECEBIMENTO").SetAsFloat(Indice);
    Q_AtualizaMoeda.ExecSQL();
}

void TF_Identificacao_Credito_Detalhe::GravaCreditoIdentificado(bool Exclusao) {
    if (Exclusao) return;
    auto q = NovaQuery({"INSERT INTO /*PRG # 6359*/ TORVA_FIN.credito_identificado",
                        "  (id_credito_identificado, id_credito_indefinido, id_recebimento_titulo)", "VALUES",
                        "  (TORVA_FIN.sq_credito_identificado.NEXTVAL, :id_credito_indefinido, :id_recebimento_titulo)"});
    q->ParamByName("id_credito_indefinido").SetAsFloat(Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    q->ParamByName("id_recebimento_titulo").SetAsFloat(Q_Titulo.FieldByName("ID_RECEBIMENTO_TITULO").AsFloat());
    q->ExecSQL();
}

void TF_Identificacao_Credito_Detalhe::RecalculaIdentificacao() {
    CalculaValorTotal(0);
    AtualizaDataIdentificacao();
}

// What the new row's insert writes (the currency, the local company) goes
// with the receipt, its link and the withdrawal instruction: committed
// together, or rolled back.
void TF_Identificacao_Credito_Detalhe::NaTransacao(const std::function<void()>& Passos) {
    TDatabase& db = Q_Titulo.Database();
    if (!db.InTransaction()) db.StartTransaction();
    try {
        Passos();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        AbreTitulos();
        throw;
    }
    if (db.InTransaction()) db.Rollback();
}

// The receipt is written at the computed amounts: post, its insert, its
// link and the credit's identification date in one transaction, all or
// nothing.
void TF_Identificacao_Credito_Detalhe::b_baixarClick(QObject*) {
    baixa_detalhes = 0;
    VerificaClienteDaPesquisa();
    {
        const auto titulo = LocalizaTitulo();
        double cliente = 0;
        if (!titulo->IsEmpty())
            cliente = BuscaValor("TORVA_FIN.TITULO_RECEBER", "CODIGO_CLIENTE", "SEQUENCIAL_TITULO_RECEBER", {},
                                 titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat())
                          .toDouble();
        VerificaRedeTitulos(cliente);
    }
    try {
        GravaCreditoAntesDaBaixa();
    } catch (...) {
        Recusa(QStringLiteral("Erro! Não foi possível efetuar a baixa!"));
    }
    if (SituacaoAprovacaoTitulo() != u"A") Recusa(NaoAutorizado, edPesquisa);
    NaTransacao([this] {
        Q_Titulo.Insert();
        Q_Titulo.Post();
        Q_Titulo.ApplyUpdates();
        GravaCreditoIdentificado(false);
        InstrucaoRetirada(Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        RecalculaIdentificacao();
        Q_Titulo.Database().Commit();
    });
    Q_Titulo.CommitUpdates();
    AbreTitulos();
    edPesquisa->clear();
    edPesquisa->setFocus();
}

// The settlement form's save joins the transaction of the insert and
// commits it; a failed save undoes only its own attempt, and a form left
// without saving takes the insert's writes back.
void TF_Identificacao_Credito_Detalhe::b_baixardetalheClick(QObject*) {
    baixa_detalhes = 1;
    try {
        GravaCreditoAntesDaBaixa();
    } catch (...) {
        Recusa(QStringLiteral("Erro! Não foi possível efetuar a baixa!"));
    }
    if (SituacaoAprovacaoTitulo() != u"A") Recusa(NaoAutorizadoDetalhes, edPesquisa);
    VerificaClienteDaPesquisa();
    NaTransacao([this] { F_Identificacao_Credito_Titulo->NovaBaixa(Q_Titulo); });
    AbreTitulos();
    CalculaValorTotal(0);
    edPesquisa->clear();
}

void TF_Identificacao_Credito_Detalhe::b_modificaClick(QObject*) {
    if (Q_Titulo.IsEmpty()) return;
    F_Identificacao_Credito_Titulo->ModificaBaixa(Q_Titulo);
    CalculaValorTotal(0);
}

void TF_Identificacao_Credito_Detalhe::b_excluiClick(QObject*) {
    if (Q_Titulo.IsEmpty()) return;
    if (MessageDlg(QStringLiteral("Deseja realmente excluir este registro?"), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    excluirCreditoIdentificado(Q_Titulo.FieldByName("ID_CREDITO_IDENTIFICADO").AsFloat(),
                               Q_Titulo.FieldByName("ID_RECEBIMENTO_TITULO").AsFloat());
}

void TF_Identificacao_Credito_Detalhe::excluirCreditoIdentificado(double IdCreditoIdentificado, double IdRecebimentoTitulo) {
    auto q = NovaQuery({"begin", " TORVA_FIN.pkg_credito_identificado.EXCLUI_IDENTIFICACAO(:id_recebimento_titulo,:id_credito_identificado); ",
                        "end;  "});
    q->ParamByName("id_recebimento_titulo").SetAsFloat(IdRecebimentoTitulo);
    q->ParamByName("id_credito_identificado").SetAsFloat(IdCreditoIdentificado);
    NaTransacao([&] {
        q->ExecSQL();
        RecalculaIdentificacao();
        Q_Titulo.Database().Commit();
    });
    AbreTitulos();
    HabilitaCabecalho();
}
