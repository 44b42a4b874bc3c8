#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/C_Baixa_Credito.h"
#include "identificacao_credito/DetalheControles.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Cheque.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Guard.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/KeyHandling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

TF_Identificacao_Credito_Detalhe* F_Identificacao_Credito_Detalhe = nullptr;

namespace {

const QString MensagemRede = QStringLiteral(
    "Atenção! Operação não permitida! Os Títulos vinculados não pertencem ao mesmo Cliente ou a mesma Rede do Cliente "
    "da Identificação de Crédito! Por favor, efetue a correção para prosseguir!");
const QString MensagemExcesso = QStringLiteral(
    "ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) ultrapassam o valor do crédito!");

// The customers of one network share a non-null CNPJ root.
const QStringList SqlMesmaRede = {
    "select /*PRG # 6359*/ 1 from TORVA_FIN.cliente c2, TORVA_FIN.cliente c1",
    " where c2.cgc_matriz = c1.cgc_matriz", "   and c1.cgc_matriz is not null",
    "   and c2.codigo_cliente = :codigo_cliente_titulo", "   and c1.codigo_cliente = :codigo_cliente"};

const QString CriteriosTitulo[] = {"NUMERO = T.SEQUENCIAL_TITULO_RECEBER", "CARACTER = T.NUMERO_TITULO",
                                   "CARACTER = T.NUMERO_TITULO_BANCO"};

void Total(TQuery& q, const QStringList& sql) {
    q.SQL.Assign(sql);
    // The format comes after the footer heard of the open: it hears again.
    q.AfterOpen = [](TDataSet& d) {
        d.FieldByName("VALOR_TOTAL").DisplayFormat = QStringLiteral(",0.00");
        d.DisableControls();
        d.EnableControls();
    };
}

// A caption on the left of a control.
void Linha(QGridLayout* grade, int linha, const QString& legenda, std::initializer_list<QWidget*> controles) {
    grade->addWidget(NewLabel(legenda), linha, 0, Qt::AlignRight);
    auto* caixa = new QHBoxLayout;
    for (QWidget* c : controles) caixa->addWidget(c);
    caixa->addStretch();
    grade->addLayout(caixa, linha, 1);
}

}  // namespace

TF_Identificacao_Credito_Detalhe::TF_Identificacao_Credito_Detalhe(QWidget* owner) : TF_DetailGrid2(owner) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Detalhe"));
    SetCaption(QStringLiteral("Identificação de Créditos"));
    resize(820, 560);
    B_Novo->SetCaption(QStringLiteral("Novo"));
    B_Novo->setVisible(false);
    B_Novo->setEnabled(false);
    Novo1->setVisible(false);
    Novo1->setEnabled(false);

    auto* cabecalho = new QWidget(ClientArea);
    auto* grade = new QGridLayout(cabecalho);
    QuorvelDBRadioGroup1 = Named(new TDBRadioGroup(cabecalho, QStringList{"Indefinido", "Adiantamento"}, QStringList{"I", "A"}, 3),
                                 "QuorvelDBRadioGroup1");
    QuorvelDBRadioGroup1->OnClick = [this](QObject* s) { QuorvelDBRadioGroup1Click(s); };
    PnlDataAlteracao = Named(new TPanel(cabecalho), "PnlDataAlteracao");
    edtDataAlteracaoTipo = Named(new TDBDateTimeEdit(PnlDataAlteracao), "edtDataAlteracaoTipo");
    auto* alteracao = new QHBoxLayout(PnlDataAlteracao);
    alteracao->addWidget(NewLabel(QStringLiteral("Data Alteração")));
    alteracao->addWidget(edtDataAlteracaoTipo);
    pnlCliente = Named(new TPanel(cabecalho), "pnlCliente");
    DbCliente = Named(new TDBEdit(pnlCliente), "DbCliente");
    b_PesquisaCliente = Botao(pnlCliente, "b_PesquisaCliente", QStringLiteral("..."), [this](QObject* s) { b_PesquisaClienteClick(s); });
    DBTextCliente = TextoAzul(pnlCliente, "DBTextCliente");
    auto* cliente = new QHBoxLayout(pnlCliente);
    for (QWidget* w : std::initializer_list<QWidget*>{NewLabel(QStringLiteral("Cliente")), DbCliente, b_PesquisaCliente, DBTextCliente})
        cliente->addWidget(w);
    QuorvelDBDateTimeEdit3 = Named(new TDBDateTimeEdit(cabecalho), "QuorvelDBDateTimeEdit3");
    DBEdit4 = Named(new TDBEdit(cabecalho), "DBEdit4");
    b_Historico = Botao(cabecalho, "b_Historico", QStringLiteral("..."), [this](QObject* s) { b_HistoricoClick(s); });
    DBText8 = TextoAzul(cabecalho, "DBText8");
    DBEdit1 = Named(new TDBEdit(cabecalho), "DBEdit1");
    b_Especie = Botao(cabecalho, "b_Especie", QStringLiteral("..."), [this](QObject* s) { b_EspecieClick(s); });
    DBEdit2 = Named(new TDBEdit(cabecalho), "DBEdit2");
    DBEdit8 = Named(new TDBEdit(cabecalho), "DBEdit8");
    DBEdit3 = Named(new TDBEdit(cabecalho), "DBEdit3");
    b_tipo_baixa = Botao(cabecalho, "b_tipo_baixa", QStringLiteral("..."), [this](QObject* s) { b_tipo_baixaClick(s); });
    DBText1 = TextoAzul(cabecalho, "DBText1");
    DBTextConta = TextoAzul(cabecalho, "DBTextConta");
    DBTextBanco = TextoAzul(cabecalho, "DBTextBanco");
    DBTextAgencia = TextoAzul(cabecalho, "DBTextAgencia");
    DBTextIndice = TextoAzul(cabecalho, "DBTextIndice");
    lValorPendente = Named(new TLabel(cabecalho), "lValorPendente");
    lValorPendente->setAlignment(Qt::AlignRight);
    lValorPendente->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    connect(DBEdit1, &QLineEdit::textEdited, DBEdit1, [this](const QString& t) { DBEdit1->setText(t.toUpper()); });

    grade->addWidget(NewLabel(QStringLiteral("Tipo")), 0, 0, Qt::AlignRight);
    auto* tipo = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{QuorvelDBRadioGroup1, PnlDataAlteracao, pnlCliente}) tipo->addWidget(w);
    grade->addLayout(tipo, 0, 1);
    Linha(grade, 1, QStringLiteral("Conta"), {DBTextConta});
    Linha(grade, 2, QStringLiteral("Banco"), {DBTextBanco});
    Linha(grade, 3, QStringLiteral("Agência"), {DBTextAgencia});
    Linha(grade, 4, QStringLiteral("Índice"), {DBTextIndice});
    Linha(grade, 5, QStringLiteral("Data"), {QuorvelDBDateTimeEdit3});
    Linha(grade, 6, QStringLiteral("Histórico"), {DBEdit4, b_Historico, DBText8});
    Linha(grade, 7, QStringLiteral("Espécie"), {DBEdit1, b_Especie});
    Linha(grade, 8, QStringLiteral("Documento"), {DBEdit2});
    Linha(grade, 9, QStringLiteral("Valor"), {DBEdit8});
    Linha(grade, 10, QStringLiteral("Tipo Baixa"), {DBEdit3, b_tipo_baixa, DBText1});
    Linha(grade, 11, QStringLiteral("Valor Pendente"), {lValorPendente});

    PageControl1 = Named(new TPageControl(ClientArea), "PageControl1");
    TabSheet1 = PageControl1->AddSheet("TabSheet1", QStringLiteral("Títulos"));
    TabSheet2 = PageControl1->AddSheet("TabSheet2", QStringLiteral("Cheques"));
    TabSheet4 = PageControl1->AddSheet("TabSheet4", QStringLiteral("Devoluções Créditos"));
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
    CriaAbaTitulos();
    CriaAbaCheques();
    CriaAbaDevolucoes();

    auto* layout = new QVBoxLayout(ClientArea);
    layout->addWidget(cabecalho);
    layout->addWidget(PageControl1, 1);

    Total(Q_Total, {"select /*PRG # 6359*/ nvl(SUM(r.valor_liquido),0) valor_total",
                    "  from TORVA_FIN.RECEBIMENTO_TITULO r, TORVA_FIN.CREDITO_IDENTIFICADO ci",
                    " where r.id_recebimento_titulo = ci.id_recebimento_titulo",
                    "   and r.sequencial_movimento_bancario = :sequencial_movimento_bancario"});
    Total(Q_Total_Cheque, {"select /*PRG # 6359*/ nvl(SUM(m.valor_liquido),0) valor_total",
                           "  from TORVA_FIN.MOVIMENTO_CHEQUE_PRE m",
                           " where m.sequencial_movimento_bancario = :sequencial_movimento_bancario"});
    Total(Q_Total_Devolucao, {"select /*PRG # 6359*/ NVL(SUM(M.valor),0) valor_total",
                              "  from TORVA_FIN.MOVIMENTO_BANCARIO M, TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C",
                              " where M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO",
                              "   and C.id_credito_indefinido = :id_credito_indefinido"});
    DBText2->SetField(&Q_Total, "VALOR_TOTAL");
    DBText9->SetField(&Q_Total_Cheque, "VALOR_TOTAL");
    DBText14->SetField(&Q_Total_Devolucao, "VALOR_TOTAL");

    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    DbCliente->OnExit = [this](QObject* s) { DbClienteExit(s); };
    const std::pair<TDBEdit*, TSpeedButton*> f3[] = {
        {DBEdit4, b_Historico}, {DBEdit1, b_Especie}, {DBEdit3, b_tipo_baixa}, {DbCliente, b_PesquisaCliente}};
    for (const auto& [edit, botao] : f3) F3Clicks(edit, botao);

    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction& a) { FormClose(a); };
    OnCreate = [this] {
        TF_DetailGrid2::FormCreate();
        OnCommit = [this](bool Exclusao) { DataDoNovoCredito(Exclusao); };
    };
    F_Identificacao_Credito_Titulo = CreateForm<TF_Identificacao_Credito_Titulo>(this);
    F_Identificacao_Credito_Cheque = CreateForm<TF_Identificacao_Credito_Cheque>(this);
    for (TF_Baixa_Credito* f : std::initializer_list<TF_Baixa_Credito*>{F_Identificacao_Credito_Titulo, F_Identificacao_Credito_Cheque})
        f->AoGravar = [this] { RecalculaIdentificacao(); };
    F_Identificacao_Credito_Detalhe_Devolucao = CreateForm<TF_Identificacao_Credito_Detalhe_Devolucao>(this);
}

TF_Identificacao_Credito_Detalhe::~TF_Identificacao_Credito_Detalhe() {
    for (TForm* f : std::initializer_list<TForm*>{F_Identificacao_Credito_Titulo, F_Identificacao_Credito_Cheque,
                                                  F_Identificacao_Credito_Detalhe_Devolucao})
        f->Free();
    F_Identificacao_Credito_Titulo = nullptr;
    F_Identificacao_Credito_Cheque = nullptr;
    F_Identificacao_Credito_Detalhe_Devolucao = nullptr;
}

void TF_Identificacao_Credito_Detalhe::Liga(TQuery* credito) {
    MainTable = credito;
    QuorvelDBRadioGroup1->SetField(credito, "TIPO");
    edtDataAlteracaoTipo->SetField(credito, "DATA_ALTERACAO_TIPO");
    DbCliente->SetField(credito, "CODIGO_CLIENTE");
    DBTextCliente->SetField(credito, "RAZAO_SOCIAL_CLIENTE");
    QuorvelDBDateTimeEdit3->SetField(credito, "DATA");
    DBEdit4->SetField(credito, "CODIGO_HISTORICO");
    DBText8->SetField(credito, "DESCRICAO_HISTORICO");
    DBEdit1->SetField(credito, "CODIGO_ESPECIE_MOVIMENTO");
    DBEdit2->SetField(credito, "DOCUMENTO");
    DBEdit8->SetField(credito, "VALOR");
    DBEdit3->SetField(credito, "CODIGO_TIPO_BAIXA");
    DBText1->SetField(credito, "DESCRICAO_TIPO_BAIXA");
    DBTextConta->SetField(credito, "NUMERO_CONTA");
    DBTextBanco->SetField(credito, "NOME_BANCO");
    DBTextAgencia->SetField(credito, "NOME_AGENCIA");
    DBTextIndice->SetField(credito, "DESCRICAO_INDICE");
}

bool TF_Identificacao_Credito_Detalhe::Editando() const {
    const TDataSetState s = Credito().State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

void TF_Identificacao_Credito_Detalhe::FormShow() {
    FirstTabField = QuorvelDBRadioGroup1;
    TF_DetailGrid2::FormShow();
    baixa_detalhes = 0;
    ComboBox1->SetItemIndex(0);
    AbreTitulos();
    CalculaValorTotal(0);
    QuorvelDBRadioGroup1Click(QuorvelDBRadioGroup1);
    if (Editando()) HabilitaCabecalho();
    auto parametros = NovaQuery({" select /*PRG #6359*/ data_identificacao_ci from TORVA_FIN.parametros ",
                                 "  where codigo_empresa = :codigo_empresa "});
    parametros->ParamByName("codigo_empresa").SetAsFloat(F_Identificacao_Credito->Empresa());
    parametros->Open();
    const bool daCredito = !parametros->IsEmpty() && parametros->Fields(0).AsString() == u"E";
    const TDateTime data = daCredito ? Credito().FieldByName("DATA").AsDateTime() : DateOf(DataServidor());
    for (TDateTimeEdit* editor : {cxDateEdit1, cxDateEdit2}) {
        editor->setEnabled(!daCredito);
        editor->SetDate(data);
    }
    PageControl1->SetActivePage(TabSheet1);
}

void TF_Identificacao_Credito_Detalhe::HabilitaCabecalho() {
    const bool inserindo = Credito().State() == TDataSetState::dsInsert;
    for (TDBEdit* e : {DBEdit4, DBEdit1, DBEdit2, DBEdit8, DBEdit3}) {
        e->setEnabled(inserindo);
        e->setStyleSheet(inserindo ? QString() : QStringLiteral("background: palette(button)"));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{b_Historico, b_Especie, b_tipo_baixa, QuorvelDBDateTimeEdit3})
        w->setEnabled(inserindo);
}

void TF_Identificacao_Credito_Detalhe::LimpaCliente() {
    if (!Editando()) Credito().Edit();
    Credito().FieldByName("CODIGO_CLIENTE").Clear();
    Credito().FieldByName("RAZAO_SOCIAL_CLIENTE").Clear();
}

void TF_Identificacao_Credito_Detalhe::QuorvelDBRadioGroup1Click(QObject*) {
    const bool indefinido = QuorvelDBRadioGroup1->Value() == u"I";
    pnlCliente->setVisible(!indefinido);
    if (indefinido && !Credito().FieldByName("CODIGO_CLIENTE").IsNull()) LimpaCliente();
    PageControl1->SetTabVisible(TabSheet1, true);
    PageControl1->SetTabVisible(TabSheet2, true);
    TField& criacao = Credito().FieldByName("TIPO_CRIACAO");
    TField& alteracao = Credito().FieldByName("DATA_ALTERACAO_TIPO");
    const bool mudou = !criacao.IsNull() && QuorvelDBRadioGroup1->Value() != criacao.AsString();
    PnlDataAlteracao->setVisible(mudou);
    if (mudou == alteracao.IsNull()) {
        if (!Editando()) Credito().Edit();
        if (mudou) alteracao.SetAsDateTime(DataServidor());
        else alteracao.Clear();
    }
}

void TF_Identificacao_Credito_Detalhe::DBEdit4Exit(QObject*) {
    if (Credito().FieldByName("CODIGO_HISTORICO").IsNull() || !Editando()) return;
    const QString codigo = DBEdit4->Text();
    auto busca = [&](const QString& campo) {
        return BuscaValor("TORVA_FIN.Historico_Bancario", campo, "Codigo_Historico_Bancario", "(transferencia = 0)", codigo).toString();
    };
    Credito().FieldByName("DESCRICAO_HISTORICO").SetAsString(busca("Descricao"));
    Credito().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsString(busca("codigo_especie_movimento"));
}

void TF_Identificacao_Credito_Detalhe::DBEdit3Exit(QObject*) {
    if (!Editando()) return;
    Credito().FieldByName("DESCRICAO_TIPO_BAIXA").SetValue(
        BuscaValor("TORVA_FIN.tipo_baixa", "descricao", "codigo_tipo_baixa", "(tipo = 'B' and receber = 1)",
                   Credito().FieldByName("CODIGO_TIPO_BAIXA").AsFloat()));
}

void TF_Identificacao_Credito_Detalhe::DbClienteExit(QObject*) {
    if (!MainTable || !Editando()) return;
    Credito().FieldByName("RAZAO_SOCIAL_CLIENTE").SetValue(
        BuscaValor("TORVA_FIN.cliente", "razao_social", "codigo_cliente", {}, Credito().FieldByName("CODIGO_CLIENTE").AsFloat()));
}

namespace {

// The picked value into the row's field; nothing when the search was cancelled.
bool Escolhe(TQuery& credito, const QString& campo, const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return false;
    if (credito.State() == TDataSetState::dsBrowse) credito.Edit();
    credito.FieldByName(campo).SetValue(valor);
    return true;
}

QVariant PesquisaGlobal(const QStringList& sql, int resultado, bool palavra) {
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign(sql);
    F_PesquisaGlobal->ResultField = resultado;
    F_PesquisaGlobal->WordSearch = palavra;
    return F_PesquisaGlobal->Open();
}

}  // namespace

void TF_Identificacao_Credito_Detalhe::b_HistoricoClick(QObject*) {
    DBEdit4->setFocus();
    const QVariant v = PesquisaGlobal({"select /*PRG # 6359*/ H.descricao \"Descrição\", H.codigo_historico_bancario \"Código\",",
                                       "       H.codigo_especie_movimento \"Espécie Movimento\"",
                                       "  from TORVA_FIN.HISTORICO_BANCARIO h, TORVA_FIN.ESPECIE_MOVIMENTO m",
                                       " where H.codigo_especie_movimento = M.codigo_especie_movimento",
                                       "   and H.transferencia = 0 AND H.gera_credito_indefinido = 0",
                                       "   and H.transferencia_automatica = 0", "   and M.TIPO = 'C'",
                                       "   and descricao like :WordSearch"},
                                      2, true);
    if (Escolhe(Credito(), "CODIGO_HISTORICO", v)) DBEdit4Exit(DBEdit4);
}

void TF_Identificacao_Credito_Detalhe::b_EspecieClick(QObject*) {
    DBEdit1->setFocus();
    Escolhe(Credito(), "CODIGO_ESPECIE_MOVIMENTO",
            PesquisaGlobal({"select /*PRG # 6359*/ codigo_especie_movimento \"Espécie\", tipo \"Tipo\"",
                            "  from TORVA_FIN.ESPECIE_MOVIMENTO", " where tipo = 'C'"},
                           1, false));
}

void TF_Identificacao_Credito_Detalhe::b_tipo_baixaClick(QObject*) {
    DBEdit3->setFocus();
    const QVariant v = PesquisaGlobal({"select /*PRG # 6359*/ descricao \"Descrição\", codigo_tipo_baixa \"Código\"",
                                       "  from TORVA_FIN.tipo_baixa", " where tipo = 'B'", "   and receber = 1",
                                       "   and descricao like :WordSearch"},
                                      2, true);
    if (Escolhe(Credito(), "CODIGO_TIPO_BAIXA", v)) DBEdit3Exit(DBEdit3);
}

void TF_Identificacao_Credito_Detalhe::b_PesquisaClienteClick(QObject*) {
    DbCliente->setFocus();
    const QVariant v = F_PesquisaGlobal2->Open(
        "select /*PRG # 6359*/ c.razao_social \"Razão Social\", c.codigo_cliente \"Código\" from TORVA_FIN.cliente c", 2, 1, 1,
        pgStyle::pgWordSearch);
    if (Escolhe(Credito(), "CODIGO_CLIENTE", v)) DbClienteExit(DbCliente);
}

void TF_Identificacao_Credito_Detalhe::PageControl1Change(QObject*) {
    if (!MainTable) return;
    if (PageControl1->ActivePage() == TabSheet2) {
        ComboBox2->SetItemIndex(0);
        ComboBox2Change(ComboBox2);
        ComboBox2->setFocus();
        AbreCheques();
    } else if (PageControl1->ActivePage() == TabSheet4) {
        Q_DevolucaoCredito.Close();
        Q_DevolucaoCredito.ParamByName("ID_CREDITO_INDEFINIDO").SetAsFloat(Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
        Q_DevolucaoCredito.Open();
    } else {
        return;
    }
    CalculaValorTotal(0);
}

void TF_Identificacao_Credito_Detalhe::AbreTotais() {
    const double movimento = Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat();
    for (TQuery* q : {&Q_Total, &Q_Total_Cheque}) {
        q->Close();
        q->ParamByName("sequencial_movimento_bancario").SetAsFloat(movimento);
        q->Open();
    }
    Q_Total_Devolucao.Close();
    Q_Total_Devolucao.ParamByName("id_credito_indefinido").SetAsFloat(Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    Q_Total_Devolucao.Open();
}

double TF_Identificacao_Credito_Detalhe::TotaisVinculados() const {
    double total = 0;
    for (const TQuery* q : {&Q_Total, &Q_Total_Cheque, &Q_Total_Devolucao})
        total += const_cast<TQuery*>(q)->FieldByName("VALOR_TOTAL").AsFloat();
    return total;
}

double TF_Identificacao_Credito_Detalhe::CalculaValorTotal(double Valor) {
    ValorTotal = 0;
    AbreTotais();
    ValorTotal = Valor + TotaisVinculados();
    lValorPendente->SetCaption(FormatFloat("###,###,###,##0.00", Credito().FieldByName("VALOR").AsFloat() - ValorTotal));
    return ValorTotal;
}

bool TF_Identificacao_Credito_Detalhe::VerificaTotalCredito(double Valor) {
    const double total = CalculaValorTotal(Valor);
    const TField& valor = Credito().FieldByName("VALOR");
    if (total > valor.AsFloat() && FloatToStr(total) != valor.AsString()) {
        MessageDlg(MensagemExcesso, TMsgDlgType::mtError, mbOK);
        return true;
    }
    return false;
}

// The totals are those of the row being posted, read now, not the ones
// the form last showed.
void TF_Identificacao_Credito_Detalhe::AtualizaDataIdentificacao() {
    AbreTotais();
    TField& data = Credito().FieldByName("DATA_IDENTIFICACAO");
    const bool confere = FormatFloat(",0.00", TotaisVinculados()) == FormatFloat(",0.00", Credito().FieldByName("VALOR").AsFloat());
    const bool devolvido = !Credito().FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").IsNull();
    if (!confere && !devolvido) {
        GravaDataIdentificacao("NULL");
        data.Clear();
        return;
    }
    if (!data.IsNull()) return;
    GravaDataIdentificacao("TRUNC(SYSDATE)");
    data.SetAsDateTime(DateOf(DataServidor()));
}

void TF_Identificacao_Credito_Detalhe::GravaDataIdentificacao(const char* Valor) {
    auto q = NovaQuery({"UPDATE /*PRG # 6359*/ TORVA_FIN.CREDITO_INDEFINIDO", QStringLiteral("   SET DATA_IDENTIFICACAO = %1").arg(QLatin1String(Valor)),
                        " WHERE ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO"});
    q->ParamByName("ID_CREDITO_INDEFINIDO").SetAsFloat(Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    q->ExecSQL();
}

// A new credit's row is written only as the save applies it, after the
// post that dated it: its date follows it, before the commit.
void TF_Identificacao_Credito_Detalhe::DataDoNovoCredito(bool Exclusao) {
    if (Exclusao || Credito().UpdateStatus() != TUpdateStatus::usInserted || Credito().FieldByName("DATA_IDENTIFICACAO").IsNull())
        return;
    GravaDataIdentificacao("TRUNC(SYSDATE)");
}

bool TF_Identificacao_Credito_Detalhe::MesmaRede(double Cliente, double ClienteTitulo) {
    auto q = NovaQuery(SqlMesmaRede);
    q->ParamByName("codigo_cliente").SetAsFloat(Cliente);
    q->ParamByName("codigo_cliente_titulo").SetAsFloat(ClienteTitulo);
    q->Open();
    return !q->IsEmpty();
}

bool TF_Identificacao_Credito_Detalhe::TitulosDoCliente(int Criterio) {
    const QString cliente = DbCliente->Text().trimmed();
    if (cliente.isEmpty()) return false;
    auto q = NovaQuery({"select /*PRG # 6359*/ t.sequencial_titulo_receber from TORVA_FIN.titulo_receber t",
                        " where (t.codigo_cliente = :codigo_cliente or exists (select 1 from TORVA_FIN.cliente c2, TORVA_FIN.cliente c1",
                        "        where c2.cgc_matriz = c1.cgc_matriz and c1.cgc_matriz is not null",
                        "          and c2.codigo_cliente = t.codigo_cliente and c1.codigo_cliente = :codigo_cliente))",
                        "   and exists (select 1 from TORVA.CLAUSULA_IN where CHAVE = 2 and " + CriteriosTitulo[Criterio] + ")"});
    q->ParamByName("codigo_cliente").SetAsString(cliente);
    q->Open();
    return !q->IsEmpty();
}

bool TF_Identificacao_Credito_Detalhe::TitulosDaRede(const std::function<bool(double Cliente)>& daRede) {
    Q_Titulo.DisableControls();
    const auto devolve = qScopeGuard([this] { Q_Titulo.EnableControls(); });
    for (Q_Titulo.First(); !Q_Titulo.Eof(); Q_Titulo.Next())
        if (!daRede(Q_Titulo.FieldByName("CODIGO_CLIENTE").AsFloat())) return false;
    return true;
}

void TF_Identificacao_Credito_Detalhe::VerificaRedeVinculados() {
    if (Q_Titulo.IsEmpty()) return;
    Q_Titulo.First();
    const double referencia = Q_Titulo.FieldByName("CODIGO_CLIENTE").AsFloat();
    if (TitulosDaRede([&](double cliente) { return cliente == referencia || MesmaRede(cliente, referencia); })) return;
    MessageDlg(MensagemRede, TMsgDlgType::mtError, mbOK);
    LimpaCliente();
    Abort();
}

void TF_Identificacao_Credito_Detalhe::VerificaClienteDosTitulos() {
    if (!DbCliente->Text().trimmed().isEmpty() && !Q_Titulo.IsEmpty()) {
        ApagaClausulaIn(2);
        for (Q_Titulo.First(); !Q_Titulo.Eof(); Q_Titulo.Next())
            GravaClausulaIn(2, Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        if (!TitulosDoCliente(0)) {
            MessageDlg(MensagemRede, TMsgDlgType::mtError, mbOK);
            LimpaCliente();
            Abort();
        }
    }
    VerificaRedeVinculados();
}

void TF_Identificacao_Credito_Detalhe::VerificaValorDoCredito() {
    ExecutaOnExit();
    VerificaValores();
}

void TF_Identificacao_Credito_Detalhe::B_GravaClick(QObject* Sender) {
    VerificaValorDoCredito();
    VerificaClienteDosTitulos();
    if (VerificaTotalCredito(0)) {
        CalculaValorTotal(0);
        Abort();
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Identificacao_Credito_Detalhe::B_SairClick(QObject* Sender) {
    VerificaClienteDosTitulos();
    TF_DetailGrid2::B_SairClick(Sender);
}

// A new credit not saved has nothing linked to it yet: it can always be left.
void TF_Identificacao_Credito_Detalhe::FormClose(TCloseAction& Action) {
    if (Credito().State() != TDataSetState::dsInsert && VerificaTotalCredito(0)) {
        CalculaValorTotal(0);
        Action = TCloseAction::caNone;
        return;
    }
    TF_DetailGrid2::FormClose(Action);
}

double TF_Identificacao_Credito_Detalhe::Empresa() const {
    return F_Identificacao_Credito->Empresa();
}

void TF_Identificacao_Credito_Detalhe::Recusa(const QString& Mensagem, QWidget* Foco, TMsgDlgType Tipo) {
    MessageDlg(Mensagem, Tipo, mbOK);
    if (Foco) Foco->setFocus();
    Abort();
}

void TF_Identificacao_Credito_Detalhe::AtualizaMovimentoBancario() {
    if (!Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").IsNull()) return;
    if (!Editando()) Credito().Edit();
    Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO")
        .SetAsFloat(MovimentoBancarioCredito(Credito().FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()));
}

double TF_Identificacao_Credito_Detalhe::MovimentoBancarioCredito(double Chave) {
    auto q = NovaQuery({"select /*PRG # 6359*/ ci.sequencial_movimento_bancario from TORVA_FIN.credito_indefinido ci",
                        " where ci.id_credito_indefinido = :id_credito_indefinido"});
    q->ParamByName("id_credito_indefinido").SetAsFloat(Chave);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0).AsFloat();
}
