#include "identificacao_credito/U_Identificacao_Credito.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "identificacao_credito/U_Rel_Identificacao_credito.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Identificacao_Credito* F_Identificacao_Credito = nullptr;

namespace {

const QString ContaInvalida = QStringLiteral("Número de Conta Corrente Inválido !");

const QStringList Secoes = {"PENDENTE", "IDENTIFICADO", "ESTORNADO", "PEND_IDENT", "PEND_ESTOR", "IDENT_ESTOR"};

// The section the ticked boxes (pending, identified, reversed) switch on;
// none with all three.
QString SecaoDasCaixas(bool pendentes, bool identificados, bool estornados) {
    const int caixas = (pendentes ? 1 : 0) | (identificados ? 2 : 0) | (estornados ? 4 : 0);
    static const QHash<int, QString> secoes{{1, "PENDENTE"},   {2, "IDENTIFICADO"}, {4, "ESTORNADO"},
                                            {3, "PEND_IDENT"}, {5, "PEND_ESTOR"},   {6, "IDENT_ESTOR"}};
    return secoes.value(caixas);
}

const QStringList SqlCreditos = {
    "SELECT /*PRG # 6358*/ X.*,",
    "       ROUND(X.VALOR - (NVL(X.VL_TOTAL_CHEQUE,0) + NVL(X.VL_TOTAL_REC_TITULO,0) + NVL(X.VL_TOTAL_DEVOLUCAO,0)), 2) VL_PENDENTE",
    "  FROM (SELECT m.sequencial_conta_corrente, m.data, m.codigo_historico, m.codigo_especie_movimento, m.documento,",
    "               h.descricao descricao_historico, c.nome nome_conta, c.numero_conta, c.codigo_indice,",
    "               (SELECT i.descricao FROM TORVA_FIN.INDICE i WHERE i.codigo_indice = c.codigo_indice) descricao_indice,",
    "               a.codigo_agencia, a.nome nome_agencia, b.codigo_banco, b.nome nome_banco, tb.descricao descricao_tipo_baixa,",
    "               ci.id_credito_indefinido, ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa, ROUND(ci.valor, 2) valor,",
    "               ci.origem, decode(ci.origem,'M','Manual','Recebimento') descricao_origem, ci.data_identificacao,",
    "               ci.usuario_estorno, ci.tipo, ci.tipo_criacao, ci.codigo_cliente, cl.razao_social razao_social_cliente,",
    "               (SELECT SUM(r.valor_liquido) FROM TORVA_FIN.RECEBIMENTO_TITULO r",
    "                 WHERE r.sequencial_movimento_bancario = ci.sequencial_movimento_bancario",
    "                   AND EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO x",
    "                                WHERE x.id_recebimento_titulo = r.id_recebimento_titulo)) vl_total_rec_titulo,",
    "               (SELECT SUM(mc.valor_liquido) FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE mc",
    "                 WHERE mc.sequencial_movimento_bancario = ci.sequencial_movimento_bancario) vl_total_cheque,",
    "               (SELECT SUM(md.valor) FROM TORVA_FIN.MOVIMENTO_BANCARIO md, TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO d",
    "                 WHERE md.sequencial_movimento_bancario = d.sequencial_movimento_bancario",
    "                   AND d.id_credito_indefinido = ci.id_credito_indefinido) vl_total_devolucao,",
    "               DECODE(ci.usuario_estorno, NULL, DECODE(ci.data_identificacao, NULL, 'PENDENTE', 'IDENTIFICADO'),",
    "                      'ESTORNADO') Situacao,",
    "               ci.historico_bancario_devolucao, ci.especie_movimento_devolucao, ci.documento_devolucao, ci.data_devolucao,",
    "               ci.sequencial_movimento_devolucao, ci.data_alteracao_tipo, c.sequencial_agencia",
    "          FROM TORVA_FIN.BANCO b, TORVA_FIN.AGENCIA a, TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.HISTORICO_BANCARIO h,",
    "               TORVA_FIN.MOVIMENTO_BANCARIO m, TORVA_FIN.TIPO_BAIXA tb, TORVA_FIN.CLIENTE cl, TORVA_FIN.CREDITO_INDEFINIDO ci",
    "         WHERE m.sequencial_conta_corrente = DECODE(:sequencial_conta_corrente, 0, m.sequencial_conta_corrente, :sequencial_conta_corrente)",
    "           AND m.data BETWEEN :data_inicial AND :data_final",
    "           AND c.sequencial_conta_corrente = m.sequencial_conta_corrente",
    "           AND a.sequencial_agencia = c.sequencial_agencia",
    "           AND b.codigo_banco = a.codigo_banco",
    "           AND h.codigo_historico_bancario = m.codigo_historico",
    "           AND ci.sequencial_movimento_bancario = m.sequencial_movimento_bancario",
    "           AND tb.codigo_tipo_baixa = ci.codigo_tipo_baixa",
    "           AND ci.codigo_cliente = cl.codigo_cliente(+)",
    "           AND c.codigo_empresa = :codigo_empresa",
    "           /*PENDENTE(I)*/AND (ci.data_identificacao IS NULL AND ci.usuario_estorno IS NULL)/*PENDENTE(F)*/",
    "           /*IDENTIFICADO(I)*/AND (ci.data_identificacao IS NOT NULL AND ci.usuario_estorno IS NULL)/*IDENTIFICADO(F)*/",
    "           /*ESTORNADO(I)*/AND (ci.usuario_estorno IS NOT NULL )/*ESTORNADO(F)*/",
    "           /*PEND_IDENT(I)*/AND (ci.usuario_estorno is null)/*PEND_IDENT(F)*/",
    "           /*PEND_ESTOR(I)*/AND (ci.usuario_estorno is not null OR ci.data_identificacao is null)/*PEND_ESTOR(F)*/",
    "           /*IDENT_ESTOR(I)*/AND (ci.usuario_estorno is not null OR ci.data_identificacao is not null)/*IDENT_ESTOR(F)*/",
    "           AND ci.id_credito_indefinido = DECODE(:chave, 0, ci.id_credito_indefinido, :chave)) X"};

// The twelve columns the credit row writes.
const QStringList ColunasCredito = {"ID_CREDITO_INDEFINIDO",        "CODIGO_TIPO_BAIXA",           "VALOR",
                                    "ORIGEM",                       "TIPO",                        "CODIGO_CLIENTE",
                                    "HISTORICO_BANCARIO_DEVOLUCAO", "ESPECIE_MOVIMENTO_DEVOLUCAO", "DOCUMENTO_DEVOLUCAO",
                                    "DATA_DEVOLUCAO",               "SEQUENCIAL_MOVIMENTO_DEVOLUCAO", "DATA_ALTERACAO_TIPO"};

QStringList AtribuicoesCredito() {
    QStringList a;
    for (const QString& c : ColunasCredito) a << c + " = :" + c;
    return a;
}

void Falha(const QString& mensagem) {
    MessageDlg(mensagem, TMsgDlgType::mtError, mbOK);
    Abort();
}

// The cashier reads the history and the customer whole.
TGridColumn TextoInteiro(TGridColumn coluna) {
    coluna.WholeText = true;
    return coluna;
}

TLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = Named(new TLabel(pai), nome);
    l->SetCaption(texto);
    l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    return l;
}

}  // namespace

TF_Identificacao_Credito::TF_Identificacao_Credito(QWidget* owner) : TF_EntryGrid2(owner) {
    setObjectName(QStringLiteral("F_Identificacao_Credito"));
    SetCaption(QStringLiteral("Identificação de Créditos"));
    ResizeWithinScreen(*this, {989, 490 + 60});  // the client area and the tool bar; the grid scrolls sideways
    btnPorTitulo = AddToolButton(ToolBar1, "btnPorTitulo", QStringLiteral("Por &Título / Cheque"),
                                 [this](QObject* s) { btnPorTituloClick(s); });
    btnPorTitulo->setFixedWidth(159);
    bEstornar = AddToolButton(ToolBar1, "bEstornar", QStringLiteral("Esto&rnar"), [this](QObject* s) { bEstornarClick(s); });
    bEstornar->SetHint(QStringLiteral("Estornar Lançamento"));
    bEstornar->setFixedWidth(91);
    for (TSpeedButton* b : {btnPorTitulo, bEstornar}) b->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Print->setEnabled(true);
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };

    Panel1 = Named(new TPanel(ClientArea), "Panel1");
    Panel1->setFixedHeight(150);
    auto* filtros = new QGridLayout(Panel1);
    DBLookupComboBox1 = Named(new TDBLookupComboBox(Panel1), "DBLookupComboBox1");
    DBLookupComboBox1->setFixedWidth(398);
    Edit2 = Named(new TEdit(Panel1), "Edit2");
    Edit2->setFixedWidth(85);
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    b_Conta = Named(new TSpeedButton(Panel1), "b_Conta");
    b_Conta->SetCaption(QStringLiteral("..."));
    b_Conta->OnClick = [this](QObject* s) { b_ContaClick(s); };
    F3Clicks(Edit2, b_Conta);
    Label14 = Rotulo(Panel1, "Label14", QStringLiteral("< Todas >"));
    Label3 = Rotulo(Panel1, "Label3", QStringLiteral("-"));
    Label11 = Rotulo(Panel1, "Label11", QStringLiteral("-"));
    Label4 = Rotulo(Panel1, "Label4", QStringLiteral("-"));
    Label12 = Rotulo(Panel1, "Label12", QStringLiteral("-"));
    QuorvelDateTimeEdit1 = Named(new TDateTimeEdit(Panel1), "QuorvelDateTimeEdit1");
    QuorvelDateTimeEdit2 = Named(new TDateTimeEdit(Panel1), "QuorvelDateTimeEdit2");
    for (TDateTimeEdit* data : {QuorvelDateTimeEdit1, QuorvelDateTimeEdit2}) data->setFixedWidth(111);
    b_executa = Named(new TSpeedButton(Panel1), "b_executa");
    b_executa->SetCaption(QStringLiteral("Executa"));
    b_executa->SetHint(QStringLiteral("Executa a consulta"));
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    const std::tuple<TCheckBox**, const char*, const char*, const char*> caixas[] = {
        {&CheckBox1, "CheckBox1", "Pendentes", "red"},
        {&CheckBox2, "CheckBox2", "Identificados", "blue"},
        {&CheckBox3, "CheckBox3", "Estornados", "#404040"}};
    for (const auto& [caixa, nome, legenda, cor] : caixas) {
        *caixa = Named(new TCheckBox(Panel1), nome);
        (*caixa)->setText(QString::fromUtf8(legenda));
        (*caixa)->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QLatin1String(cor)));
        connect(*caixa, &QCheckBox::clicked, this, [this, c = *caixa] { Guarded([&] { CliqueCheck(c); }); });
    }
    CheckBox1->SetChecked(true);
    PopupMenu2 = Named(new TPopupMenu(this, false), "PopupMenu2");
    Executar1 = PopupMenu2->Add("Executar1", QStringLiteral("Executar"), QKeySequence(Qt::Key_F9));
    Executar1->OnClick = [this](QObject*) { b_executa->Click(); };
    PopupMenu2->AttachTo(Panel1);

    auto linha = [&](int row, const QString& legenda, std::initializer_list<QWidget*> controles) {
        filtros->addWidget(NewLabel(legenda), row, 0, Qt::AlignRight);
        auto* caixa = new QHBoxLayout;
        for (QWidget* c : controles) caixa->addWidget(c);
        caixa->addStretch();
        filtros->addLayout(caixa, row, 1);
    };
    linha(0, QStringLiteral("Empresa"), {DBLookupComboBox1});
    linha(1, QStringLiteral("Conta"), {Edit2, b_Conta, Label14});
    linha(2, QStringLiteral("Banco"), {Label3, Label11});
    linha(3, QStringLiteral("Agência"), {Label4, Label12});
    linha(4, QStringLiteral("Data"), {QuorvelDateTimeEdit1, QuorvelDateTimeEdit2, b_executa});
    linha(5, QString(), {CheckBox1, CheckBox2, CheckBox3});

    DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
    DBGrid1->ReadOnly = true;
    DBGrid1->Columns = {GridColumn("ORIGEM", "Origem", 40),
                        GridColumn("NUMERO_CONTA", "Conta", 65),
                        GridColumn("DATA", "Data", 70),
                        TextoInteiro(GridColumn("DESCRICAO_HISTORICO", "Histórico", 145)),
                        GridColumn("DOCUMENTO", "Documento", 70),
                        GridColumn("CODIGO_CLIENTE", "Cliente"),
                        TextoInteiro(GridColumn("RAZAO_SOCIAL_CLIENTE", "Razão Social", 150)),
                        GridColumn("VALOR", "Valor", 80),
                        GridColumn("DATA_IDENTIFICACAO", "Data Identificação", 90),
                        GridColumn("VL_TOTAL_REC_TITULO", "Valor Identificado", 90),
                        GridColumn("VL_PENDENTE", "Valor Pendente", 76)};
    DBGrid1->OnCellTextColor = [this](int recNo, const TGridColumn& coluna) {
        const QModelIndex atual = DBGrid1->View()->currentIndex();
        const bool selecionada = DBGrid1->View()->hasFocus() && atual.row() + 1 == recNo && &DBGrid1->Column(atual.column()) == &coluna;
        return selecionada ? QColor(Qt::white) : CorDaLinha(recNo);
    };
    DBGrid1->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    DBGrid1->OnTitleClick = [this](const TGridColumn& c) { OnCliqueTitulo(*DBGrid1, c); };
    PopupMenu1->AttachTo(DBGrid1);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    Q_Identificao_Credito.Name = "Q_Identificao_Credito";
    Q_Identificao_Credito.SQL.Assign(SqlCreditos);
    Q_Identificao_Credito.CachedUpdates = true;
    Q_Identificao_Credito.UpdateObject = &UpdateSQL1;
    UpdateSQL1.InsertSQL.Assign({"INSERT INTO TORVA_FIN.CREDITO_INDEFINIDO (" + ColunasCredito.join(", ") + ")",
                                 "VALUES (:" + ColunasCredito.join(", :") + ")"});
    UpdateSQL1.ModifySQL.Assign({"UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET " + AtribuicoesCredito().join(", "),
                                 " WHERE ID_CREDITO_INDEFINIDO = :OLD_ID_CREDITO_INDEFINIDO"});
    UpdateSQL1.DeleteSQL.Assign({"DELETE FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :OLD_ID_CREDITO_INDEFINIDO"});
    Q_Identificao_Credito.BeforeOpen = [this](TDataSet& d) { Q_Identificao_CreditoBeforeOpen(d); };
    // The sums are numbers on every row, those a refresh brings too.
    for (const char* campo : {"VALOR", "VL_TOTAL_REC_TITULO", "VL_PENDENTE"})
        Q_Identificao_Credito.FieldDefs.push_back({QString::fromLatin1(campo), TFieldType::ftFloat, 0, false, QStringLiteral(",0.00")});
    Q_Identificao_Credito.FieldDefs.front().amount = TAmount::NotZero;  // a credit's value
    Q_Identificao_Credito.AfterOpen = [this](TDataSet& d) {
        if (!d.IsEmpty()) Q_Identificao_CreditoAfterScroll(d);
    };
    Q_Identificao_Credito.AfterScroll = [this](TDataSet& d) { Q_Identificao_CreditoAfterScroll(d); };
    Q_Identificao_Credito.AfterInsert = [this](TDataSet& d) { Q_Identificao_CreditoAfterInsert(d); };
    Q_Identificao_Credito.BeforePost = [this](TDataSet& d) { Q_Identificao_CreditoBeforePost(d); };
    Q_Identificao_Credito.AfterPost = [this](TDataSet& d) { Q_Identificao_CreditoAfterPost(d); };
    DBGrid1->SetDataSet(&Q_Identificao_Credito);

    Q_Empresa.SQL.Assign({"SELECT /*PRG # 6358*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
                          "  FROM TORVA_FIS.EMPRESA WHERE TORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1",
                          " ORDER BY 2"});
    q_VerificaCredito.SQL.Assign({"SELECT /*PRG # 6358*/ I.* FROM TORVA_FIN.CREDITO_INDEFINIDO I",
                                  " WHERE I.ID_CREDITO_INDEFINIDO = :id_credito_indefinido",
                                  "   AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO C WHERE C.ID_CREDITO_INDEFINIDO = I.ID_CREDITO_INDEFINIDO)",
                                  "   AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE Q WHERE Q.ID_CREDITO_INDEFINIDO = I.ID_CREDITO_INDEFINIDO)"});
    Q_GeraMovimento.SQL.Assign(
        {"BEGIN", "  INSERT INTO /*PRG # 6358*/ TORVA_FIN.MOVIMENTO_BANCARIO (sequencial_movimento_bancario, sequencial_conta_corrente, data,",
         "         codigo_historico, codigo_especie_movimento, documento, valor, origem, codigo_empresa, codigo_empenho,",
         "         codigo_objeto_custo, complemento)",
         "  VALUES (:seq_movimento_bancario, :sequencial_conta_corrente, trunc(:data), :codigo_historico_bancario,",
         "         :codigo_especie_movimento, :documento, :valor, 'B', :codigo_empresa, :codigo_empenho, :codigo_objeto_custo,",
         "         'Crédito Indevido');", "END;"});

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

void TF_Identificacao_Credito::FormCreate() {
    F_Identificacao_Credito = this;  // the credit form reads the company box through it
    TF_EntryGrid2::FormCreate();
    Q_Empresa.Open();
    DBLookupComboBox1->SetList(&Q_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    MainTable = &Q_Identificao_Credito;
    F_Identificacao_Credito_Detalhe = CreateForm<TF_Identificacao_Credito_Detalhe>(this);
    F_Identificacao_Credito_Detalhe->Liga(&Q_Identificao_Credito);
    chamadaDoAcertoPasta = false;
}

double TF_Identificacao_Credito::Empresa() { return Q_Empresa.FieldByName("CODIGO_EMPRESA").AsFloat(); }

void TF_Identificacao_Credito::FormDestroy() {
    TF_EntryGrid2::FormDestroy();
    if (F_Identificacao_Credito_Detalhe && F_Identificacao_Credito_Detalhe->parent() == this) {
        F_Identificacao_Credito_Detalhe->Free();
        F_Identificacao_Credito_Detalhe = nullptr;
    }
}

void TF_Identificacao_Credito::FormShow() {
    AlternaTrechosSQL(Q_Identificao_Credito, Secoes, false);
    TF_EntryGrid2::FormShow();
    sequencial_conta_corrente = -1;
    const TDateTime hoje = DateOf(DataServidor());
    QuorvelDateTimeEdit1->SetDate(hoje);
    QuorvelDateTimeEdit2->SetDate(hoje);
    b_executa->Click();
    if (!chamadaDoAcertoPasta) Edit2->setFocus();
    plano_contas_unificado = LeConfiguracao("plano_contas_unificado").toInt();
}

void TF_Identificacao_Credito::b_ContaClick(QObject*) {
    Edit2->setFocus();
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign(
        {"select /*PRG # 6358*/ c.numero_conta \"Conta\", c.nome \"Nome\", a.nome \"Agência\", c.sequencial_conta_corrente \"ID\"",
         "  from TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.AGENCIA a", " where a.sequencial_agencia = c.sequencial_agencia",
         "   and " + DaEmpresaNaCaixa("c.codigo_empresa"), "   and c.ativa = 'S'", "   and c.nome like :WordSearch"});
    F_PesquisaGlobal->Query->ParamByName(EmpresaNaCaixa).SetAsFloat(Empresa());
    F_PesquisaGlobal->ResultField = 4;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant chave = F_PesquisaGlobal->Open();
    if (chave.isNull() || !chave.isValid()) return;
    v_sequencialConta = QVariant();
    Edit2->SetText(BuscaValor("TORVA_FIN.CONTA_CORRENTE", "numero_conta", "sequencial_conta_corrente", {}, chave).toString());
    v_sequencialConta = chave;
    new_value = Edit2->Text();
    Edit2Exit(nullptr);
}

void TF_Identificacao_Credito::Edit2Exit(QObject*) {
    if (Edit2->Text() != new_value) v_sequencialConta = QVariant();
    if (Edit2->Text().isEmpty()) {
        Label14->SetCaption(QStringLiteral("< Todas >"));
        for (TLabel* l : {Label3, Label4, Label11, Label12}) l->SetCaption(QStringLiteral("-"));
        sequencial_conta_corrente = 0;
        sequencial_agencia = 0;
        new_value = Edit2->Text();
        return;
    }
    auto q = NovaQuery({"SELECT /*PRG # 6358*/ C.sequencial_conta_corrente, C.numero_conta, C.nome nome_conta, C.codigo_indice,",
                        "       I.descricao descricao_indice, B.codigo_banco, B.nome nome_banco, A.codigo_agencia,",
                        "       A.sequencial_agencia, A.nome nome_agencia",
                        "  FROM TORVA_FIN.CONTA_CORRENTE C, TORVA_FIN.AGENCIA A, TORVA_FIN.BANCO B, TORVA_FIN.INDICE I",
                        " WHERE C.numero_conta = :numero_conta", "   AND " + DaEmpresaNaCaixa("C.codigo_empresa"),
                        "   AND C.ativa = 'S'", "   AND A.sequencial_agencia = C.sequencial_agencia",
                        "   AND B.codigo_banco = A.codigo_banco", "   AND I.codigo_indice = C.codigo_indice"});
    if (!v_sequencialConta.isNull() && v_sequencialConta.isValid())
        q->SQL.Add("   AND C.sequencial_conta_corrente = :sequencial_conta_corrente");
    q->ParamByName("numero_conta").SetAsString(Edit2->Text());
    q->ParamByName(EmpresaNaCaixa).SetAsFloat(Empresa());
    if (q->Params().FindParam("sequencial_conta_corrente"))
        q->ParamByName("sequencial_conta_corrente").SetAsFloat(v_sequencialConta.toDouble());
    q->Open();
    if (q->IsEmpty()) {
        sequencial_conta_corrente = -1;
        sequencial_agencia = 0;
        for (TLabel* l : {Label14, Label3, Label4, Label11, Label12}) l->SetCaption(QStringLiteral("-"));
        MessageDlg(ContaInvalida, TMsgDlgType::mtError, mbOK);
        Edit2->setFocus();
        Abort();
    }
    sequencial_conta_corrente = q->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    sequencial_agencia = q->FieldByName("SEQUENCIAL_AGENCIA").AsFloat();
    indice_conta = int(q->FieldByName("CODIGO_INDICE").AsInteger());
    indice_descr = q->FieldByName("DESCRICAO_INDICE").AsString();
    Label14->SetCaption(q->FieldByName("NOME_CONTA").AsString());
    Label3->SetCaption(q->FieldByName("CODIGO_BANCO").AsString());
    Label11->SetCaption(q->FieldByName("NOME_BANCO").AsString());
    Label4->SetCaption(q->FieldByName("CODIGO_AGENCIA").AsString());
    Label12->SetCaption(q->FieldByName("NOME_AGENCIA").AsString());
    new_value = Edit2->Text();
}

void TF_Identificacao_Credito::CliqueCheck(QObject* Sender) {
    if (CheckBox1->Checked() || CheckBox2->Checked() || CheckBox3->Checked()) return;
    (Sender == CheckBox1 ? CheckBox2 : CheckBox1)->SetChecked(true);
}

void TF_Identificacao_Credito::b_executaClick(QObject*) {
    MainTable->Close();
    MainTable->Open();
}

void TF_Identificacao_Credito::Q_Identificao_CreditoBeforeOpen(TDataSet&) {
    Edit2Exit(nullptr);
    const QString ligada = SecaoDasCaixas(CheckBox1->Checked(), CheckBox2->Checked(), CheckBox3->Checked());
    for (const QString& secao : Secoes) AlternaTrechosSQL(Q_Identificao_Credito, {secao}, secao == ligada);
    Q_Identificao_Credito.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(sequencial_conta_corrente);
    Q_Identificao_Credito.ParamByName("DATA_INICIAL").SetAsDateTime(QuorvelDateTimeEdit1->Date());
    Q_Identificao_Credito.ParamByName("DATA_FINAL").SetAsDateTime(QuorvelDateTimeEdit2->Date());
    Q_Identificao_Credito.ParamByName("CHAVE").SetAsFloat(0);
    Q_Identificao_Credito.ParamByName("CODIGO_EMPRESA").SetAsFloat(Empresa());
}

void TF_Identificacao_Credito::Q_Identificao_CreditoAfterScroll(TDataSet&) {
    if (Q_Identificao_Credito.IsEmpty()) return;
    const bool exclui = Campo("ORIGEM").AsString() == u"M" && !NO_Delete;
    B_Exclui->setEnabled(exclui);
    Exclui1->setEnabled(exclui);
    if (!Campo("USUARIO_ESTORNO").IsNull()) {
        bEstornar->SetCaption(QStringLiteral("Desfazer Estorno"));
        bEstornar->setFixedWidth(120);
        bEstornar->setEnabled(true);
        pEstornar = false;
        return;
    }
    bEstornar->SetCaption(QStringLiteral("Esto&rnar"));
    bEstornar->setFixedWidth(72);
    if (!Campo("DATA_IDENTIFICACAO").IsNull()) {
        bEstornar->setEnabled(false);
        return;
    }
    q_VerificaCredito.Close();
    q_VerificaCredito.ParamByName("id_credito_indefinido").SetAsFloat(Campo("ID_CREDITO_INDEFINIDO").AsFloat());
    q_VerificaCredito.Open();
    bEstornar->setEnabled(!q_VerificaCredito.IsEmpty());
    q_VerificaCredito.Close();
    pEstornar = true;
}

QColor TF_Identificacao_Credito::CorDaLinha(int recNo) const {
    auto& q = const_cast<TQuery&>(Q_Identificao_Credito);
    return q.PeekRow(recNo, [&] {
        if (!q.FieldByName("USUARIO_ESTORNO").IsNull()) return QColor(64, 64, 64);
        return q.FieldByName("DATA_IDENTIFICACAO").IsNull() ? QColor(Qt::red) : QColor(Qt::blue);
    });
}

void TF_Identificacao_Credito::B_NovoClick(QObject*) {
    if (sequencial_conta_corrente <= 0) Falha(ContaInvalida);
    F_Identificacao_Credito_Detalhe->NovoRegistro(Q_Identificao_Credito);
    if (!Q_Identificao_Credito.IsEmpty()) AtualizaValueFields("ID_CREDITO_INDEFINIDO");
}

void TF_Identificacao_Credito::B_AlteraClick(QObject*) {
    if (sequencial_conta_corrente <= 0 || Q_Identificao_Credito.IsEmpty() || !Campo("USUARIO_ESTORNO").IsNull())
        Falha(QStringLiteral("Número de Conta Corrente Inválido ou Crédito Estornado !"));
    F_Identificacao_Credito_Detalhe->AlteraRegistro(Q_Identificao_Credito);
    AtualizaValueFields("ID_CREDITO_INDEFINIDO");
}

void TF_Identificacao_Credito::B_ExcluiClick(QObject*) {
    if (Q_Identificao_Credito.IsEmpty()) return;
    F_Identificacao_Credito_Detalhe->ExcluiRegistro(Q_Identificao_Credito);
}

// The state is read again as the button is pressed: the row may show what
// another user has changed since.
void TF_Identificacao_Credito::bEstornarClick(QObject*) {
    if (Q_Identificao_Credito.IsEmpty()) return;
    auto q = NovaQuery({"UPDATE /*PRG # 6358*/ TORVA_FIN.CREDITO_INDEFINIDO I",
                        "   SET I.data_estorno = sysdate, I.usuario_estorno = " + QString(pEstornar ? "user" : "null"),
                        " WHERE I.id_credito_indefinido = :id_credito_indefinido"});
    if (pEstornar)
        q->SQL.Add("   AND I.usuario_estorno IS NULL AND I.data_identificacao IS NULL"
                   " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO C WHERE C.ID_CREDITO_INDEFINIDO = I.ID_CREDITO_INDEFINIDO)"
                   " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE Q WHERE Q.ID_CREDITO_INDEFINIDO = I.ID_CREDITO_INDEFINIDO)");
    else
        q->SQL.Add("   AND I.usuario_estorno IS NOT NULL");
    q->ParamByName("id_credito_indefinido").SetAsFloat(Campo("ID_CREDITO_INDEFINIDO").AsFloat());
    q->ExecSQL();
    const bool feito = q->RowsAffected() > 0;
    b_executaClick(nullptr);
    if (!feito)
        Falha(pEstornar ? QStringLiteral("O crédito não pode mais ser estornado: já foi identificado ou estornado. Verifique a lista atualizada.")
                        : QStringLiteral("O estorno deste crédito já foi desfeito. Verifique a lista atualizada."));
}

// The settlement by title starts from this list's account, period and
// company, at the date of the current credit.
void TF_Identificacao_Credito::btnPorTituloClick(QObject*) {
    const TFormPtr<TF_Identificacao_Credito_Por_Titulo> porTitulo(CreateForm<TF_Identificacao_Credito_Por_Titulo>(this));
    F_Identificacao_Credito_Por_Titulo = porTitulo.get();
    const auto esquece = qScopeGuard([] { F_Identificacao_Credito_Por_Titulo = nullptr; });
    porTitulo->Edit1->SetText(Edit2->Text());
    porTitulo->QuorvelDateTimeEdit3->SetDate(QuorvelDateTimeEdit1->Date());
    porTitulo->QuorvelDateTimeEdit4->SetDate(QuorvelDateTimeEdit2->Date());
    porTitulo->DBLookupComboBox2->SetKeyValue(DBLookupComboBox1->KeyValue());
    porTitulo->Data_Base = Q_Identificao_Credito.Active() && !Q_Identificao_Credito.IsEmpty() ? Campo("DATA").AsDateTime()
                                                                                              : DateOf(DataServidor());
    porTitulo->Edit1Exit(nullptr);
    porTitulo->b_executa->Click();
    porTitulo->ShowModal();
}

void TF_Identificacao_Credito::B_PrintClick(QObject* Sender) {
    TF_EntryGrid2::B_PrintClick(Sender);
    const TFormPtr<TF_Rel_Identificacao_credito> dialogo(CreateForm<TF_Rel_Identificacao_credito>(this));
    dialogo->ShowModal();
}

TRelatorios_Identificacao_Credito& TF_Identificacao_Credito::Relatorios() {
    if (!relatorios_) relatorios_ = std::make_unique<TRelatorios_Identificacao_Credito>(*this);
    return *relatorios_;
}

void TF_Identificacao_Credito::Q_Identificao_CreditoAfterInsert(TDataSet&) {
    Edit2Exit(nullptr);
    Campo("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(sequencial_conta_corrente);
    Campo("SEQUENCIAL_AGENCIA").SetAsFloat(sequencial_agencia);
    const TDateTime agora = DataServidor();
    Campo("DATA").SetAsDateTime(DateOf(agora));
    Campo("NUMERO_CONTA").SetAsString(Edit2->Text());
    Campo("NOME_CONTA").SetAsString(Label14->Caption());
    Campo("CODIGO_BANCO").SetAsString(Label3->Caption());
    Campo("NOME_BANCO").SetAsString(Label11->Caption());
    Campo("CODIGO_AGENCIA").SetAsString(Label4->Caption());
    Campo("NOME_AGENCIA").SetAsString(Label12->Caption());
    Campo("CODIGO_INDICE").SetAsInteger(indice_conta);
    Campo("DESCRICAO_INDICE").SetAsString(indice_descr);
    Campo("ID_CREDITO_INDEFINIDO").SetAsFloat(ProximoSequencial("TORVA_FIN.sq_credito_indefinido"));
    Campo("VALOR").SetAsFloat(0);
    Campo("ORIGEM").SetAsString("M");
    Campo("TIPO").SetAsString(chamadaDoAcertoPasta ? "A" : "I");
    Campo("DATA_DEVOLUCAO").SetAsDateTime(agora);
    id_credito_indefinido = Campo("ID_CREDITO_INDEFINIDO").AsFloat();
    Campo("CODIGO_CLIENTE").SetValue(codigoCliente);
}

// A key whose movement is gone with a rolled-back save counts as none.
void TF_Identificacao_Credito::GeraMovimentoDevolucao() {
    TField& chave = Campo("SEQUENCIAL_MOVIMENTO_DEVOLUCAO");
    if (Campo("TIPO").AsString() != u"V") return;
    if (!chave.IsNull() &&
        !BuscaValor("TORVA_FIN.MOVIMENTO_BANCARIO", "SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_MOVIMENTO_BANCARIO", {},
                    chave.AsFloat())
             .isNull())
        return;
    auto seq = NovaQuery({"SELECT TORVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL"});
    seq->Open();
    const double movimento = seq->Fields(0).AsFloat();
    const QVariant historico = Campo("HISTORICO_BANCARIO_DEVOLUCAO").Value();
    auto custo = NovaQuery({"SELECT codigo_empenho, codigo_objeto_custo FROM TORVA_FIN.HISTORICO_BANCARIO",
                            " WHERE codigo_historico_bancario = :codigo"});
    custo->ParamByName("codigo").SetAsFloat(historico.toDouble());
    custo->Open();
    try {
        Q_GeraMovimento.ParamByName("seq_movimento_bancario").SetAsFloat(movimento);
        Q_GeraMovimento.ParamByName("sequencial_conta_corrente").SetAsFloat(Campo("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
        Q_GeraMovimento.ParamByName("data").SetValue(Campo("DATA_DEVOLUCAO").Value());
        Q_GeraMovimento.ParamByName("data").DataType = TFieldType::ftDateTime;
        Q_GeraMovimento.ParamByName("codigo_historico_bancario").SetValue(historico);
        Q_GeraMovimento.ParamByName("codigo_especie_movimento").SetValue(Campo("ESPECIE_MOVIMENTO_DEVOLUCAO").Value());
        Q_GeraMovimento.ParamByName("documento").SetValue(Campo("DOCUMENTO_DEVOLUCAO").Value());
        Q_GeraMovimento.ParamByName("valor").SetAsFloat(Campo("VALOR").AsFloat());
        Q_GeraMovimento.ParamByName("codigo_empresa").SetAsFloat(Empresa());
        Q_GeraMovimento.ParamByName("codigo_empenho").SetValue(custo->IsEmpty() ? QVariant() : custo->Fields(0).Value());
        Q_GeraMovimento.ParamByName("codigo_objeto_custo").SetValue(custo->IsEmpty() ? QVariant() : custo->Fields(1).Value());
        Q_GeraMovimento.ExecSQL();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        Falha(QStringLiteral("Não foi possível gerar o movimento bancário da devolução, verifique se todos os campos estão preenchidos!"));
    }
    chave.SetAsFloat(movimento);
}

void TF_Identificacao_Credito::ValidaHistorico() {
    auto h = NovaQuery({"SELECT /*PRG # 6358*/ h.gera_credito_indefinido, h.transferencia_automatica, h.transferencia",
                        "  FROM TORVA_FIN.HISTORICO_BANCARIO h, TORVA_FIN.ESPECIE_MOVIMENTO e",
                        " WHERE e.codigo_especie_movimento = h.codigo_especie_movimento", "   AND e.tipo = 'C'",
                        "   AND h.codigo_historico_bancario = :codigo_historico"});
    h->ParamByName("codigo_historico").SetAsFloat(Campo("CODIGO_HISTORICO").AsFloat());
    h->Open();
    if (h->IsEmpty())
        Falha(QStringLiteral("ATENÇÃO: Não é pemitido lançar crédito indefinido com Histórico Bancário do tipo \"DÉBITO\" "));
    if (h->FieldByName("GERA_CREDITO_INDEFINIDO").AsInteger() == 1)
        Falha(QStringLiteral("ATENÇÃO: O histórico bancário informado está configurado para gerar crédito indefinido \r"
                             "e só poderá ser usado a partir do extrato bancário. \rPor favor, informe um outro histórico."));
    if (h->FieldByName("TRANSFERENCIA").AsInteger() == 1 || h->FieldByName("TRANSFERENCIA_AUTOMATICA").AsInteger() == 1)
        Falha(QStringLiteral("ATENÇÃO: O histórico bancário informado está configurado para transferencia \r"
                             "Por favor, informe um outro histórico."));
    const QVariant tipo = BuscaValor("TORVA_FIN.ESPECIE_MOVIMENTO", "TIPO", "CODIGO_ESPECIE_MOVIMENTO", {},
                                     Campo("CODIGO_ESPECIE_MOVIMENTO").AsString());
    if (!tipo.isNull() && tipo.isValid() && tipo.toString() != u"C")
        Falha(QStringLiteral("ATENÇÃO: Não é pemitido lançar crédito indefinido com espécie do tipo \"DÉBITO\" "));
}

void TF_Identificacao_Credito::Q_Identificao_CreditoBeforePost(TDataSet&) {
    NovaQuery({"BEGIN TORVA_FIN.PKG_CREDITO_INDEFINIDO.CLEAR_MOVIMENTO_BANCARIO; END;"})->ExecSQL();
    TField& devolucao = Campo("SEQUENCIAL_MOVIMENTO_DEVOLUCAO");
    const QVariant antes = devolucao.Value();
    try {
        GeraMovimentoDevolucao();
        if (Campo("TIPO").AsString() != Campo("TIPO_CRIACAO").AsString() && !Campo("TIPO_CRIACAO").IsNull() &&
            Campo("DATA_ALTERACAO_TIPO").IsNull())
            Falha(QStringLiteral("Houve alteração no tipo de identificação Crédito, é necessário informar a data de alteração!"));
        if (Q_Identificao_Credito.State() == TDataSetState::dsInsert) ValidaHistorico();
        F_Identificacao_Credito_Detalhe->AtualizaDataIdentificacao();
    } catch (...) {
        // The movement goes with the rollback; the row must not keep its key.
        devolucao.SetValue(antes);
        throw;
    }
}

void TF_Identificacao_Credito::Q_Identificao_CreditoAfterPost(TDataSet&) {
    auto q = NovaQuery({"BEGIN TORVA_FIN.PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO(:sequencial_conta_corrente, :data,",
                        "  :codigo_historico, :codigo_especie_movimento, :documento, :codigo_empresa); END;"});
    q->ParamByName("sequencial_conta_corrente").SetAsFloat(Campo("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    q->ParamByName("data").SetAsDateTime(Campo("DATA").AsDateTime());
    q->ParamByName("codigo_historico").SetAsFloat(Campo("CODIGO_HISTORICO").AsFloat());
    q->ParamByName("codigo_especie_movimento").SetAsString(Campo("CODIGO_ESPECIE_MOVIMENTO").AsString());
    q->ParamByName("documento").SetAsString(Campo("DOCUMENTO").AsString());
    q->ParamByName("codigo_empresa").SetAsFloat(Empresa());
    q->ExecSQL();
}
