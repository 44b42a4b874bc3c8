#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "identificacao_credito/C_Baixa_Credito.h"
#include "identificacao_credito/CalculoBaixa.h"
#include "identificacao_credito/DetalheControles.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Cheque_Detalhe.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>

TF_Identificacao_Credito_Por_Titulo* F_Identificacao_Credito_Por_Titulo = nullptr;

namespace {

const QString Formato = QStringLiteral(",0.00");
const QString AlemDoCredito = QStringLiteral("O valor digitado é maior que o valor em aberto do crédito, favor corrigir.");

// What is left of a credit once its cheques and its identified titles are
// taken off; returns are not counted here.
const QString ValorPendente = QStringLiteral(
    "ci.valor - NVL((SELECT SUM(mc.valor_liquido) FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE mc"
    " WHERE mc.sequencial_movimento_bancario = ci.sequencial_movimento_bancario), 0)"
    " - NVL((SELECT SUM(r.valor_liquido) FROM TORVA_FIN.RECEBIMENTO_TITULO r"
    " WHERE r.sequencial_movimento_bancario = ci.sequencial_movimento_bancario"
    " AND EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO x WHERE x.id_recebimento_titulo = r.id_recebimento_titulo)), 0)");

const QString MarcaFiltro = QStringLiteral("/*FILTRO*/");
const QString ForaDaChave1 =
    QStringLiteral("AND ci.id_credito_indefinido NOT IN (SELECT c.numero FROM TORVA.CLAUSULA_IN c WHERE c.chave = 1)");

// A reversed credit is never settled: it is listed neither as pending nor as attached.
const QStringList SqlPendentes = {
    "SELECT /*PRG # 6746*/ m.sequencial_conta_corrente, m.data, m.codigo_historico, m.codigo_especie_movimento, m.documento,",
    "       h.descricao descricao_historico, c.nome nome_conta, c.numero_conta, a.codigo_agencia, a.nome nome_agencia,",
    "       b.codigo_banco, b.nome nome_banco, tb.descricao descricao_tipo_baixa, ci.id_credito_indefinido,",
    "       ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa, ci.origem, ci.data_identificacao, ROUND(ci.valor, 2) valor1,",
    "       " + ValorPendente + " valor",
    "  FROM TORVA_FIN.CREDITO_INDEFINIDO ci, TORVA_FIN.MOVIMENTO_BANCARIO m, TORVA_FIN.HISTORICO_BANCARIO h,",
    "       TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.AGENCIA a, TORVA_FIN.BANCO b, TORVA_FIN.TIPO_BAIXA tb",
    " WHERE m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario",
    "   AND h.codigo_historico_bancario = m.codigo_historico",
    "   AND c.sequencial_conta_corrente = m.sequencial_conta_corrente",
    "   AND a.sequencial_agencia = c.sequencial_agencia",
    "   AND b.codigo_banco = a.codigo_banco",
    "   AND tb.codigo_tipo_baixa = ci.codigo_tipo_baixa",
    "   AND m.sequencial_conta_corrente = DECODE(:sequencial_conta_corrente, 0, m.sequencial_conta_corrente, :sequencial_conta_corrente)",
    "   AND m.data BETWEEN :data_inicial AND :data_final",
    "   AND ci.usuario_estorno IS NULL",
    "   AND ci.data_identificacao IS NULL",
    "   AND " + DaEmpresaNaCaixa("c.codigo_empresa"),
    "   " + MarcaFiltro};

const QStringList SqlAnexados = {
    "SELECT /*PRG # 6746*/ ci.id_credito_indefinido, ci.origem, ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa,",
    "       m.data, m.documento, h.descricao, ci.valor valor_credito, " + ValorPendente + " valor,",
    "       " + ValorPendente + " valor_aberto",
    "  FROM TORVA_FIN.CREDITO_INDEFINIDO ci, TORVA_FIN.MOVIMENTO_BANCARIO m, TORVA_FIN.HISTORICO_BANCARIO h",
    " WHERE m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario",
    "   AND h.codigo_historico_bancario = m.codigo_historico",
    "   AND ci.usuario_estorno IS NULL",
    "   AND ci.id_credito_indefinido IN (SELECT c.numero FROM TORVA.CLAUSULA_IN c WHERE c.chave = 1)",
    " order by 10"};

// The columns of the in-memory settlement rows, declared so that the
// figures typed into them keep their decimals.
void DeclaraLinhaDeBaixa(TQuery& q, std::initializer_list<const char*> valores) {
    for (const char* c : valores) q.FieldDefs.push_back({QString::fromLatin1(c), TFieldType::ftFloat});
    for (const TContaBaixa& c : ContasDaBaixa) {
        q.FieldDefs.push_back({QString::fromLatin1(c.chave), TFieldType::ftFloat});
        q.FieldDefs.push_back({QString::fromLatin1(c.numero), TFieldType::ftFloat});
        q.FieldDefs.push_back({QString::fromLatin1(c.descricao), TFieldType::ftString, 60});
    }
}

const QStringList ColunasDeBaixa = {
    "       0 conta_acrescimo1, 0 conta_acrescimo2, 0 conta_desconto1, 0 conta_desconto2,",
    "       NULL conta_ca1, NULL conta_ca2, NULL conta_cd1, NULL conta_cd2, 0 acrescimo1, 0 acrescimo2, 0 desconto1, 0 desconto2,",
    "       0 descontos, 0 acrescimos, RPAD(' ', 50) descricao_conta_ca1, RPAD(' ', 50) descricao_conta_ca2,",
    "       RPAD(' ', 50) descricao_conta_cd1, RPAD(' ', 50) descricao_conta_cd2,"};

void Falha(const QString& mensagem) {
    MessageDlg(mensagem, TMsgDlgType::mtError, mbOK);
    Abort();
}

TLabel* Valor(QWidget* pai, const char* nome) {
    auto* l = Named(new TLabel(pai), nome);
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    return l;
}

// The seven figures of a tab under their captions.
std::array<TLabel*, 7> Figuras(QWidget* pai, QGridLayout* grade, int linha, const std::array<const char*, 7>& nomes) {
    static const char* const legendas[] = {"Número", "Vencimento", "Valor Aberto", "Valor Bruto", "Acréscimo", "Desconto",
                                           "Valor Líquido"};
    std::array<TLabel*, 7> rotulos{};
    for (int i = 0; i < 7; ++i) {
        grade->addWidget(NewLabel(QString::fromUtf8(legendas[i]), pai), linha, i);
        rotulos[size_t(i)] = Valor(pai, nomes[size_t(i)]);
        grade->addWidget(rotulos[size_t(i)], linha + 1, i);
    }
    return rotulos;
}

// The selected rows of a grid (the current one when none is), by number.
QList<int> LinhasEscolhidas(TDBGrid& grade) {
    QList<int> linhas;
    for (const QModelIndex& i : grade.View()->selectionModel()->selectedRows()) linhas << i.row() + 1;
    std::sort(linhas.begin(), linhas.end());
    if (linhas.isEmpty() && grade.DataSet() && grade.DataSet()->Active() && !grade.DataSet()->IsEmpty())
        linhas << grade.DataSet()->RecNo();
    return linhas;
}

// Writes each chosen row's credit under the key.
void GravaEscolhidos(TDBGrid& grade, int chave) {
    TDataSet& d = *grade.DataSet();
    for (int linha : LinhasEscolhidas(grade))
        GravaClausulaIn(chave, d.PeekRow(linha, [&] { return d.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat(); }));
    grade.View()->clearSelection();
}

void Reabre(TQuery& q) {
    q.Close();
    q.Open();
}

void MultiplaEscolha(TDBGrid* grade) {
    grade->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

}  // namespace

TF_Identificacao_Credito_Por_Titulo::TF_Identificacao_Credito_Por_Titulo(QWidget* owner) : TF_Single_Form(owner) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Por_Titulo"));
    SetCaption(QStringLiteral("Identificação de Crédito por Título / Cheque"));
    resize(860, 640);
    SpeedButton3 = AddToolButton(ToolBar1, "SpeedButton3", QStringLiteral("&Grava"), [this](QObject* s) { SpeedButton3Click(s); });
    SpeedButton3->SetHint(QStringLiteral("Grava os dados"));

    PageControl1 = Named(new TPageControl(ClientArea), "PageControl1");
    TabSheet1 = PageControl1->AddSheet("TabSheet1", QStringLiteral("Título"));
    TabSheet2 = PageControl1->AddSheet("TabSheet2", QStringLiteral("Cheque"));
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };

    auto* titulo = new QGridLayout(TabSheet1);
    ComboBox1 = Named(new TComboBox(TabSheet1), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Chave"), QStringLiteral("Número Título"), QStringLiteral("Código Barras")});
    edPesquisa = Named(new TEdit(TabSheet1), "edPesquisa");
    edPesquisa->setMinimumWidth(370);
    edPesquisa->OnChange = [this](QObject* s) { edPesquisaChange(s); };
    edPesquisa->OnExit = [this](QObject* s) { edPesquisaExit(s); };
    b_titulos = Botao(TabSheet1, "b_titulos", QStringLiteral("..."), [this](QObject* s) { b_titulosClick(s); });
    F3Clicks(edPesquisa, b_titulos);
    std::tie(b_baixar, b_baixardetalhe) = BotoesDeBaixa(TabSheet1, "b_baixar", [this](QObject* s) { b_baixarClick(s); },
                                                        "b_baixardetalhe", [this](QObject* s) { b_baixardetalheClick(s); });
    auto* buscaTitulo = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Rotulo(QStringLiteral("&Critério"), ComboBox1), ComboBox1, edPesquisa,
                                                      b_titulos, b_baixar, b_baixardetalhe})
        buscaTitulo->addWidget(w);
    buscaTitulo->addStretch();
    titulo->addLayout(buscaTitulo, 0, 0, 1, 7);
    std::tie(lblTitulo, lblVencimento, lblValorAberto, lblValorBruto, lblAcrescimo, lblDesconto, lblValorLiquido) =
        std::tuple_cat(Figuras(TabSheet1, titulo, 1,
                               {"lblTitulo", "lblVencimento", "lblValorAberto", "lblValorBruto", "lblAcrescimo", "lblDesconto",
                                "lblValorLiquido"}));

    auto* cheque = new QGridLayout(TabSheet2);
    ComboBox2 = Named(new TComboBox(TabSheet2), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("Chave"), QStringLiteral("Numero Cheque"), QStringLiteral("Código Barra")});
    connect(ComboBox2, &QComboBox::activated, this, [this] { Guarded([this] { ComboBox2Change(ComboBox2); }); });
    edBanco = Named(new TEdit(TabSheet2), "edBanco");
    edAgencia = Named(new TEdit(TabSheet2), "edAgencia");
    edConta = Named(new TEdit(TabSheet2), "edConta");
    edConta->OnExit = [this](QObject*) { ePesqCheque->setFocus(); };
    Label35 = NewLabel(QStringLiteral("Bco"), TabSheet2);
    Label36 = NewLabel(QStringLiteral("Ag."), TabSheet2);
    Label37 = NewLabel(QStringLiteral("Conta"), TabSheet2);
    ePesqCheque = Named(new TEdit(TabSheet2), "ePesqCheque");
    ePesqCheque->OnChange = [this](QObject* s) { ePesqChequeChange(s); };
    ePesqCheque->OnExit = [this](QObject* s) { ePesqChequeExit(s); };
    b_Cheque = Botao(TabSheet2, "b_Cheque", QStringLiteral("..."), [this](QObject* s) { b_ChequeClick(s); });
    F3Clicks(ePesqCheque, b_Cheque);
    std::tie(b_baixarCh, b_baixardetalheCh) = BotoesDeBaixa(TabSheet2, "b_baixarCh", [this](QObject* s) { b_baixarClick(s); },
                                                            "b_baixardetalheCh", [this](QObject* s) { b_baixardetalheChClick(s); });
    auto* buscaCheque = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Rotulo(QStringLiteral("&Critério"), ComboBox2), ComboBox2, Label35, edBanco,
                                                      Label36, edAgencia, Label37, edConta, ePesqCheque, b_Cheque, b_baixarCh,
                                                      b_baixardetalheCh})
        buscaCheque->addWidget(w);
    buscaCheque->addStretch();
    cheque->addLayout(buscaCheque, 0, 0, 1, 7);
    std::tie(lblNumeroCheque, lblVencimentoCh, lblVrAbertoCh, lblVrBrutoCh, lblVrAcrescimoCh, lblVrDescontoCh, lblVrLiquidoCh) =
        std::tuple_cat(Figuras(TabSheet2, cheque, 1,
                               {"lblNumeroCheque", "lblVencimentoCh", "lblVrAbertoCh", "lblVrBrutoCh", "lblVrAcrescimoCh",
                                "lblVrDescontoCh", "lblVrLiquidoCh"}));
    ComboBox2Change(ComboBox2);

    QuorvelGroupBox2 = Named(new QGroupBox(QStringLiteral(" Créditos "), ClientArea), "QuorvelGroupBox2");
    auto* filtros = new QGridLayout;
    DBLookupComboBox2 = Named(new TDBLookupComboBox(QuorvelGroupBox2), "DBLookupComboBox2");
    DBLookupComboBox2->setFixedWidth(398);
    Edit1 = Named(new TEdit(QuorvelGroupBox2), "Edit1");
    Edit1->setFixedWidth(85);
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    b_conta = Botao(QuorvelGroupBox2, "b_conta", QStringLiteral("..."), [this](QObject* s) { b_contaClick(s); });
    F3Clicks(Edit1, b_conta);
    Label21 = Valor(QuorvelGroupBox2, "Label21");
    Label21->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label25 = Valor(QuorvelGroupBox2, "Label25");
    Label26 = Valor(QuorvelGroupBox2, "Label26");
    Label24 = Valor(QuorvelGroupBox2, "Label24");
    Label27 = Valor(QuorvelGroupBox2, "Label27");
    for (TLabel* l : {Label26, Label27}) l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QuorvelDateTimeEdit3 = Named(new TDateTimeEdit(QuorvelGroupBox2), "QuorvelDateTimeEdit3");
    QuorvelDateTimeEdit4 = Named(new TDateTimeEdit(QuorvelGroupBox2), "QuorvelDateTimeEdit4");
    b_executa = Botao(QuorvelGroupBox2, "b_executa", QStringLiteral("Executa"), [this](QObject* s) { b_executaClick(s); });
    b_executa->SetHint(QStringLiteral("Executa a consulta"));
    auto linha = [&](int row, const QString& legenda, std::initializer_list<QWidget*> controles) {
        filtros->addWidget(NewLabel(legenda, QuorvelGroupBox2), row, 0, Qt::AlignRight);
        auto* caixa = new QHBoxLayout;
        for (QWidget* c : controles) caixa->addWidget(c);
        caixa->addStretch();
        filtros->addLayout(caixa, row, 1);
    };
    linha(0, QStringLiteral("Empresa"), {DBLookupComboBox2});
    linha(1, QStringLiteral("Conta"), {Edit1, b_conta, Label21});
    linha(2, QStringLiteral("Banco"), {Label25, Label26});
    linha(3, QStringLiteral("Agência"), {Label24, Label27});
    linha(4, QStringLiteral("Data"), {QuorvelDateTimeEdit3, QuorvelDateTimeEdit4, b_executa});

    const auto colunas = [](const char* descricao, const char* valor) {
        return std::vector<TGridColumn>{GridColumn("ORIGEM", "Origem", 45), GridColumn("ID_CREDITO_INDEFINIDO", "Chave", 60),
                                        GridColumn("DOCUMENTO", "Documento", 90), GridColumn("DATA", "Data", 80),
                                        GridColumn(descricao, "Histórico", 220), GridColumn(valor, "Valor", 90)};
    };
    DBGrid1 = Named(new TDBGrid(QuorvelGroupBox2), "DBGrid1");
    DBGrid1->ReadOnly = true;
    DBGrid1->Columns = colunas("DESCRICAO_HISTORICO", "VALOR");
    MultiplaEscolha(DBGrid1);
    DBGrid1->OnDblClick = [this](QObject*) { btnAdiciona->Click(); };
    DBGrid1->OnTitleClick = [this](const TGridColumn& c) { OrdenaPorColuna(*DBGrid1, c); };
    DBGrid1->SetDataSet(&qryCreditoIndefinido);
    btnAdiciona = Botao(QuorvelGroupBox2, "btnAdiciona", QStringLiteral("&Adicionar"), [this](QObject* s) { btnAdicionaClick(s); });
    btnRemove = Botao(QuorvelGroupBox2, "btnRemove", QStringLiteral("&Remover"), [this](QObject* s) { btnRemoveClick(s); });
    DBGrid2 = Named(new TDBGrid(QuorvelGroupBox2), "DBGrid2");
    DBGrid2->Columns = colunas("DESCRICAO", "VALOR_ABERTO");
    DBGrid2->Columns.back().Editable = true;
    MultiplaEscolha(DBGrid2);
    DBGrid2->OnCellColor = [this](int, const TGridColumn& c) {
        return &c == &DBGrid2->Column(DBGrid2->ColumnCount() - 1) ? QColor(0xFC, 0xFE, 0xE9) : QColor();
    };
    DBGrid2->OnDblClick = [this](QObject*) { btnRemove->Click(); };
    DBGrid2->OnTitleClick = [this](const TGridColumn& c) { OrdenaPorColuna(*DBGrid2, c); };
    DBGrid2->SetDataSet(&qryCredito);
    lblTotalCreditos = Valor(QuorvelGroupBox2, "lblTotalCreditos");
    lblTotalCreditos->SetCaption(QStringLiteral("0,00"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAdiciona);
    botoes->addWidget(btnRemove);
    botoes->addStretch();
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(NewLabel(QStringLiteral("Total Créditos"), QuorvelGroupBox2));
    total->addWidget(lblTotalCreditos);
    auto* grupo = new QVBoxLayout(QuorvelGroupBox2);
    grupo->addLayout(filtros);
    grupo->addWidget(DBGrid1, 1);
    grupo->addLayout(botoes);
    grupo->addWidget(DBGrid2, 1);
    grupo->addLayout(total);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->addWidget(PageControl1);
    layout->addWidget(QuorvelGroupBox2, 1);

    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SQL.Assign({"SELECT /*PRG # 6746*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
                          "  FROM TORVA_FIS.EMPRESA", " WHERE TORVA.PERMISSAO_EMPRESA(codigo_empresa) = 1", " ORDER BY 2"});

    qryCreditoIndefinido.Name = "qryCreditoIndefinido";
    qryCreditoIndefinido.SQL.Assign(SqlPendentes);
    qryCreditoIndefinido.FieldDefs = {{"VALOR", TFieldType::ftFloat}};
    qryCreditoIndefinido.BeforeOpen = [this](TDataSet&) {
        qryCreditoIndefinido.ParamByName("sequencial_conta_corrente").SetAsFloat(sequencial_conta_corrente);
        qryCreditoIndefinido.ParamByName(EmpresaNaCaixa).SetAsFloat(EmpresaDaCaixa());
        qryCreditoIndefinido.ParamByName("data_inicial").SetAsDateTime(QuorvelDateTimeEdit3->Date());
        qryCreditoIndefinido.ParamByName("data_final").SetAsDateTime(QuorvelDateTimeEdit4->Date());
    };
    qryCreditoIndefinido.AfterOpen = [](TDataSet& d) { d.FieldByName("VALOR").DisplayFormat = Formato; };

    qryCredito.Name = "qryCredito";
    qryCredito.SQL.Assign(SqlAnexados);
    qryCredito.CachedUpdates = true;  // the amounts typed stay in memory
    qryCredito.FieldDefs = {{"VALOR_ABERTO", TFieldType::ftFloat}, {"VALOR", TFieldType::ftFloat},
                            {"VALOR_CREDITO", TFieldType::ftFloat}};
    qryCredito.AfterOpen = [](TDataSet& d) { d.FieldByName("VALOR_ABERTO").DisplayFormat = Formato; };
    qryCredito.BeforePost = [this](TDataSet& d) { qryCreditoBeforePost(d); };
    qryCredito.AfterPost = [this](TDataSet&) { AtualizaTotalCreditos(); };

    Q_Titulo.Name = "Q_Titulo";
    Q_Titulo.SQL.Assign(QStringList{
        "SELECT /*PRG # 6746*/ t.sequencial_titulo_receber, t.abatimento, t.desconto, t.data_desconto, t.valor, e.codigo_especie,",
        "       t.numero_titulo, t.data_vencimento,"} +
                        ColunasDeBaixa +
                        QStringList{
        "       :data_base data_base, TRUNC(SYSDATE) data_dia,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(t.sequencial_titulo_receber, :data_base) valor_multa,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(t.sequencial_titulo_receber, :data_base) valor_mora,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(t.sequencial_titulo_receber, :data_base) valor_atualizado,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, :data_base) valor_aberto,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, TRUNC(SYSDATE)) valor_bruto,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(t.sequencial_titulo_receber, :data_base) valor_liquido,",
        "       TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, TRUNC(SYSDATE)) valor_aberto_dia,",
        "       NVL(TRUNC(:data_base) - TRUNC(t.data_vencimento_original), 0) dias_atraso",
        "  FROM TORVA_FIN.TITULO_RECEBER t, TORVA_FIN.ESPECIE_TITULO e, TORVA_FIN.CLIENTE cl",
        " WHERE t.sequencial_titulo_receber = :sequencial_titulo_receber",
        "   AND t.data_baixa IS NULL",
        "   AND e.sequencial_especie_titulo = t.sequencial_especie_titulo",
        "   AND cl.codigo_cliente = t.codigo_cliente"});
    Q_Titulo.CachedUpdates = true;
    DeclaraLinhaDeBaixa(Q_Titulo, {"VALOR", "VALOR_BRUTO", "VALOR_LIQUIDO", "VALOR_ABERTO", "VALOR_ABERTO_DIA", "ACRESCIMO1",
                                   "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "ACRESCIMOS", "DESCONTOS"});
    Q_Titulo.FieldDefs.push_back({"DATA_BASE", TFieldType::ftDateTime});
    Q_Titulo.AfterOpen = [](TDataSet& d) {
        for (const char* campo : {"VALOR", "VALOR_BRUTO", "VALOR_LIQUIDO", "VALOR_ABERTO", "ACRESCIMO1", "DESCONTO1", "ACRESCIMO2",
                                  "DESCONTO2", "ACRESCIMOS", "DESCONTOS", "VALOR_ABERTO_DIA"})
            d.FieldByName(campo).DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    Q_Titulo.BeforePost = [this](TDataSet& d) {
        VerificaContas(d);
        d.FieldByName("ACRESCIMOS").SetAsFloat(d.FieldByName("ACRESCIMO1").AsFloat() + d.FieldByName("ACRESCIMO2").AsFloat());
        d.FieldByName("DESCONTOS").SetAsFloat(d.FieldByName("DESCONTO1").AsFloat() + d.FieldByName("DESCONTO2").AsFloat());
    };
    Q_Titulo.ParamByName("sequencial_titulo_receber").SetAsFloat(0);
    Q_Titulo.ParamByName("data_base").SetAsDateTime(0);

    Q_Cheque_Selecionado.Name = "Q_Cheque_Selecionado";
    Q_Cheque_Selecionado.SQL.Assign(QStringList{
        "SELECT /*PRG # 6746*/ x.*, x.valor_atualizado - x.valor_aberto valor_mora FROM (",
        "SELECT c.sequencial_cheque_pre, c.codigo_banco, :data_base data, TRUNC(SYSDATE) data_dia, c.vencimento,",
        "       c.vencimento data_vencimento, c.codigo_agencia, c.numero_conta, c.numero_cheque, c.data_baixa, c.codigo_cliente,",
        "       c.codigo_empresa, c.valor, c.valor_baixado, c.codigo_tipo_baixa, e.codigo_especie, c.codigo_empenho,"} +
                                    ColunasDeBaixa +
                                    QStringList{
        "       TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(c.sequencial_cheque_pre, :data_base) valor_aberto,",
        "       TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(c.sequencial_cheque_pre, :data_base) valor_bruto,",
        "       TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(c.sequencial_cheque_pre, :data_base) valor_liquido,",
        "       TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(c.sequencial_cheque_pre, TRUNC(SYSDATE)) valor_aberto_dia,",
        "       TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(c.sequencial_cheque_pre, :data_base) valor_atualizado",
        "  FROM TORVA_FIN.CHEQUE_PRE c, TORVA_FIN.ESPECIE_TITULO e",
        " WHERE c.sequencial_cheque_pre = :cheque",
        "   AND c.data_baixa IS NULL",
        "   AND e.sequencial_especie_titulo = c.sequencial_especie_titulo) x"});
    Q_Cheque_Selecionado.CachedUpdates = true;
    DeclaraLinhaDeBaixa(Q_Cheque_Selecionado, {"VALOR", "VALOR_BRUTO", "VALOR_LIQUIDO", "VALOR_ABERTO", "VALOR_ABERTO_DIA",
                                               "VALOR_ATUALIZADO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2",
                                               "ACRESCIMOS", "DESCONTOS"});
    Q_Cheque_Selecionado.FieldDefs.push_back({"DATA", TFieldType::ftDateTime});
    Q_Cheque_Selecionado.AfterOpen = [](TDataSet& d) {
        for (const char* campo : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMOS", "DESCONTOS", "VALOR", "VALOR_ABERTO",
                                  "VALOR_ABERTO_DIA", "VALOR_ATUALIZADO", "ACRESCIMO1", "DESCONTO1", "ACRESCIMO2", "DESCONTO2"})
            d.FieldByName(campo).DisplayFormat = QStringLiteral("##,###,###,##0.00");
    };
    Q_Cheque_Selecionado.BeforePost = [this](TDataSet& d) { VerificaContas(d); };
    Q_Cheque_Selecionado.ParamByName("cheque").SetAsFloat(0);
    Q_Cheque_Selecionado.ParamByName("data_base").SetAsDateTime(0);

    Q_ValidaConta.Name = "Q_ValidaConta";
    Q_ValidaConta.SQL.Assign({"SELECT /*PRG # 6746*/ c.codigo_conta_contabil,",
                              "       TORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(c.codigo_conta_contabil) possui_filhos",
                              "  FROM TORVA_FIS.CONTA_CONTABIL c", " WHERE c.conta = :numero_conta",
                              "   AND (c.codigo_empresa = :codigo_empresa OR c.codigo_empresa IN",
                              "        (SELECT f.codigo_empresa FROM TORVA_FIS.FILIAL f WHERE f.codigo_empresa_filial = :codigo_empresa))"});

    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction& a) { FormClose(a); };
}

void TF_Identificacao_Credito_Por_Titulo::FormCreate() {
    TF_Single_Form::FormCreate();
    Q_Empresa.Open();
    DBLookupComboBox2->SetList(&Q_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    sql_credito_indefinido = qryCreditoIndefinido.SQL.Text();
    b_baixar->setEnabled(false);
    b_baixardetalhe->setEnabled(false);
    F_Identificacao_Credito_Por_Titulo_Detalhe = CreateForm<TF_Identificacao_Credito_Por_Titulo_Detalhe>(Application().Owner());
    F_Identificacao_Credito_Por_Cheque_Detalhe = CreateForm<TF_Identificacao_Credito_Por_Cheque_Detalhe>(Application().Owner());
    SpeedButton3->setEnabled(false);
}

void TF_Identificacao_Credito_Por_Titulo::FormDestroy() {
    TF_Single_Form::FormDestroy();
    for (TForm** f : std::initializer_list<TForm**>{reinterpret_cast<TForm**>(&F_Identificacao_Credito_Por_Titulo_Detalhe),
                                                    reinterpret_cast<TForm**>(&F_Identificacao_Credito_Por_Cheque_Detalhe)})
        if (*f) std::exchange(*f, nullptr)->Free();
}

void TF_Identificacao_Credito_Por_Titulo::FormShow() {
    TF_Single_Form::FormShow();
    ComboBox1->SetItemIndex(0);
    PageControl1->SetActivePage(TabSheet1);
    titulo_selecionado = 0;
    cheque_selecionado = 0;
}

void TF_Identificacao_Credito_Por_Titulo::FormClose(TCloseAction&) { qryCredito.Close(); }

double TF_Identificacao_Credito_Por_Titulo::EmpresaDaCaixa() { return Q_Empresa.FieldByName("CODIGO_EMPRESA").AsFloat(); }

void TF_Identificacao_Credito_Por_Titulo::Edit1Exit(QObject*) {
    const auto traco = [this] {
        for (TLabel* l : {Label25, Label26, Label24, Label27}) l->SetCaption(QStringLiteral("-"));
    };
    if (Edit1->Text().isEmpty()) {
        Label21->SetCaption(QStringLiteral("< Todas >"));
        traco();
        sequencial_conta_corrente = 0;
        return;
    }
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ c.sequencial_conta_corrente, c.nome, b.codigo_banco, b.nome nome_banco,",
                        "       a.codigo_agencia, a.nome nome_agencia",
                        "  FROM TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.AGENCIA a, TORVA_FIN.BANCO b",
                        " WHERE c.numero_conta = :numero_conta", "   AND " + DaEmpresaNaCaixa("c.codigo_empresa"),
                        "   AND a.sequencial_agencia = c.sequencial_agencia", "   AND b.codigo_banco = a.codigo_banco"});
    q->ParamByName("numero_conta").SetAsString(Edit1->Text());
    q->ParamByName(EmpresaNaCaixa).SetAsFloat(EmpresaDaCaixa());
    q->Open();
    if (q->IsEmpty()) {
        sequencial_conta_corrente = -1;
        Label21->SetCaption(QStringLiteral("-"));
        traco();
        MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), TMsgDlgType::mtError, mbOK);
        Edit1->setFocus();
        Abort();
    }
    sequencial_conta_corrente = q->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    Label21->SetCaption(q->FieldByName("NOME").AsString());
    Label25->SetCaption(q->FieldByName("CODIGO_BANCO").AsString());
    Label26->SetCaption(q->FieldByName("NOME_BANCO").AsString());
    Label24->SetCaption(q->FieldByName("CODIGO_AGENCIA").AsString());
    Label27->SetCaption(q->FieldByName("NOME_AGENCIA").AsString());
}

void TF_Identificacao_Credito_Por_Titulo::b_contaClick(QObject*) {
    Edit1->setFocus();
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign({"SELECT /*PRG # 6746*/ c.numero_conta \"Conta\", c.nome \"Nome\", a.nome \"Agência\"",
                                         "  FROM TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.AGENCIA a",
                                         " WHERE a.sequencial_agencia = c.sequencial_agencia",
                                         "   AND " + DaEmpresaNaCaixa("c.codigo_empresa"), "   AND c.nome LIKE :WordSearch"});
    F_PesquisaGlobal->Query->ParamByName(EmpresaNaCaixa).SetAsFloat(EmpresaDaCaixa());
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant conta = F_PesquisaGlobal->Open();
    if (conta.isNull() || !conta.isValid()) return;
    Edit1->SetText(conta.toString());
    Edit1Exit(Edit1);
}

void TF_Identificacao_Credito_Por_Titulo::b_executaClick(QObject*) {
    Edit1Exit(b_executa);
    Reabre(qryCreditoIndefinido);
}

void TF_Identificacao_Credito_Por_Titulo::btnAdicionaClick(QObject*) {
    if (!qryCreditoIndefinido.Active() || qryCreditoIndefinido.IsEmpty()) return;
    if (!qryCredito.Active() || qryCredito.IsEmpty()) ApagaClausulaIn(1);
    GravaEscolhidos(*DBGrid1, 1);
    Reabre(qryCredito);
    SpeedButton3->setEnabled(!qryCredito.IsEmpty());
    qryCreditoIndefinido.Close();
    SubstituiNoSQL(qryCreditoIndefinido, MarcaFiltro, ForaDaChave1);
    qryCreditoIndefinido.Open();
    AtualizaTotalCreditos();
}

void TF_Identificacao_Credito_Por_Titulo::btnRemoveClick(QObject*) {
    if (!qryCredito.Active() || qryCredito.IsEmpty()) return;
    ApagaClausulaIn(2);
    GravaEscolhidos(*DBGrid2, 2);
    NovaQuery({"BEGIN", "  DELETE /*PRG # 6746*/ TORVA.CLAUSULA_IN WHERE CHAVE = 1",
               "     AND NUMERO IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 2);", "END;"})
        ->ExecSQL();
    if (qryCreditoIndefinido.Active() && qryCreditoIndefinido.IsEmpty()) qryCreditoIndefinido.SQL.SetText(sql_credito_indefinido);
    Reabre(qryCreditoIndefinido);
    Reabre(qryCredito);
    SpeedButton3->setEnabled(!qryCredito.IsEmpty());
    AtualizaTotalCreditos();
}

// Neither more than the credit still has, nor less than nothing. The
// amount typed is kept to the cent, so that the total shown, the sum
// checked and the receipts saved are one figure.
void TF_Identificacao_Credito_Por_Titulo::qryCreditoBeforePost(TDataSet& d) {
    TField& usado = d.FieldByName("VALOR_ABERTO");
    usado.SetAsFloat(RoundTo(usado.AsFloat(), 2));
    if (Centavos(usado.AsFloat()) > Centavos(usado.OldValue().toDouble()))
        Falha(AlemDoCredito);
    if (usado.AsFloat() < 0) Falha(QStringLiteral("O valor digitado não pode ser negativo, favor corrigir."));
}

void TF_Identificacao_Credito_Por_Titulo::AtualizaTotalCreditos() {
    double total = 0;
    if (qryCredito.Active())
        for (int r = 1; r <= qryCredito.RecordCount(); ++r)
            total += qryCredito.PeekRow(r, [&] { return qryCredito.FieldByName("VALOR_ABERTO").AsFloat(); });
    lblTotalCreditos->SetCaption(FormatFloat(Formato, total));
}

void TF_Identificacao_Credito_Por_Titulo::LimpaCampos() {
    if (PageControl1->ActivePage() == TabSheet1) {
        edPesquisa->SetText({});
        edPesquisa->setFocus();
        for (TLabel* l : {lblTitulo, lblVencimento, lblValorAberto, lblValorBruto, lblAcrescimo, lblDesconto, lblValorLiquido})
            l->SetCaption({});
    } else {
        ePesqCheque->SetText({});
        ComboBox2->setFocus();
        for (TLabel* l :
             {lblNumeroCheque, lblVencimentoCh, lblVrAbertoCh, lblVrBrutoCh, lblVrAcrescimoCh, lblVrDescontoCh, lblVrLiquidoCh})
            l->SetCaption({});
    }
    qryCredito.Close();
    qryCreditoIndefinido.Close();
    qryCreditoIndefinido.SQL.SetText(sql_credito_indefinido);
    Reabre(Q_Titulo);
    Reabre(Q_Cheque_Selecionado);
    titulo_selecionado = 0;
    cheque_selecionado = 0;
    figurasTitulo_ = figurasCheque_ = false;
    SpeedButton3->setEnabled(false);
    b_executa->Click();
}

// ---------------------------------------------------------------- title

void TF_Identificacao_Credito_Por_Titulo::b_titulosClick(QObject*) {
    edPesquisa->setFocus();
    const QVariant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG # 6746*/ t.sequencial_titulo_receber \"Chave\", t.numero_titulo \"Número Título\","
        " t.numero_titulo_banco \"Número Título Banco\", t.valor \"Valor\", t.valor_recebido \"Valor Recebido\","
        " t.codigo_cliente \"Cliente\", c.razao_social \"Razão Social\", t.data_emissao \"Data Emissão\","
        " t.data_vencimento \"Data Vencimento\", t.data_vencimento_original \"Vencimento Original\""
        " FROM TORVA_FIN.TITULO_RECEBER t, TORVA_FIN.CLIENTE c"
        " WHERE c.codigo_cliente = t.codigo_cliente AND t.data_baixa IS NULL AND t.valor <> 0 AND " +
            DaEmpresaNaCaixa("t.codigo_empresa"),
        ComboBox1->ItemIndex() + 1, 2, 1, pgStyle::pgWordSearch, {{EmpresaNaCaixa, EmpresaDaCaixa()}});
    if (!v.isNull() && v.isValid()) edPesquisa->SetText(v.toString());
}

void TF_Identificacao_Credito_Por_Titulo::edPesquisaChange(QObject*) {
    const bool texto = !edPesquisa->Text().isEmpty();
    b_baixar->setEnabled(texto);
    b_baixardetalhe->setEnabled(texto);
}

void TF_Identificacao_Credito_Por_Titulo::edPesquisaExit(QObject*) {
    if (!edPesquisa->Text().isEmpty()) {
        LocalizaTitulo();
        AtualizaDadosTitulo();
    }
    DBLookupComboBox2->setFocus();
}

// A settled title is found, and refused: it has nothing left to settle.
void TF_Identificacao_Credito_Por_Titulo::LocalizaTitulo() {
    static const char* const colunas[] = {"sequencial_titulo_receber", "numero_titulo", "numero_titulo_banco"};
    const int criterio = std::clamp(ComboBox1->ItemIndex(), 0, 2);
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ sequencial_titulo_receber, data_baixa FROM TORVA_FIN.TITULO_RECEBER",
                        QStringLiteral(" WHERE %1 = :valor").arg(QLatin1String(colunas[criterio])),
                        "   AND " + DaEmpresaNaCaixa("codigo_empresa"),
                        " ORDER BY CASE WHEN data_baixa IS NULL THEN 0 ELSE 1 END"});
    q->ParamByName(EmpresaNaCaixa).SetAsFloat(EmpresaDaCaixa());
    if (criterio == 0) q->ParamByName("valor").SetAsFloat(StrToFloat(edPesquisa->Text()));
    else q->ParamByName("valor").SetAsString(edPesquisa->Text());
    q->Open();
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("Título não encontrado."), TMsgDlgType::mtError, mbOK);
        if (criterio == 0) edPesquisa->setFocus();
        Abort();
    }
    if (!q->FieldByName("DATA_BAIXA").IsNull())
        Falha(QStringLiteral("O título já está baixado: não há valor em aberto a identificar."));
    titulo_selecionado = q->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
}

namespace {

TParametrosBaixa LeParametros(double empresa) {
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ REC_ACRESCIMO1_MULTA, REC_ACRESCIMO1_MORA, REC_ACRESCIMO2_MULTA, REC_ACRESCIMO2_MORA,",
                        "       REC_DESCONTO1_DESCONTO_ATE, REC_DESCONTO1_ABATIMENTO, REC_DESCONTO2_DESCONTO_ATE,",
                        "       REC_DESCONTO2_ABATIMENTO", "  FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"});
    q->ParamByName("empresa").SetAsFloat(empresa);
    q->Open();
    if (q->IsEmpty()) Falha(QStringLiteral("Parâmetros Financeiros inexistente nesta empresa!"));
    const auto ligado = [&](int i) { return q->Fields(i).AsInteger() == 1; };
    return {ligado(0), ligado(1), ligado(2), ligado(3), ligado(4), ligado(5), ligado(6), ligado(7)};
}

}  // namespace

void TF_Identificacao_Credito_Por_Titulo::AtualizaDadosTitulo() {
    if (!figurasTitulo_ || Q_Titulo.ParamByName("sequencial_titulo_receber").AsFloat() != titulo_selecionado) {
        figurasTitulo_ = false;
        Q_Titulo.Close();
        Q_Titulo.ParamByName("sequencial_titulo_receber").SetAsFloat(titulo_selecionado);
        Q_Titulo.ParamByName("data_base").SetAsDateTime(Data_Base);
        Q_Titulo.Open();
        const TParametrosBaixa parametros = LeParametros(EmpresaDaCaixa());
        const auto campo = [this](const char* nome) { return Q_Titulo.FieldByName(nome).AsFloat(); };
        TTituloEmAberto t;
        t.valor_aberto = campo("VALOR_ABERTO");
        t.valor_atualizado = campo("VALOR_ATUALIZADO");
        t.valor_multa = campo("VALOR_MULTA");
        t.valor_mora = campo("VALOR_MORA");
        t.desconto = campo("DESCONTO");
        t.abatimento = campo("ABATIMENTO");
        t.dias_atraso = int(Q_Titulo.FieldByName("DIAS_ATRASO").AsInteger());
        t.data_desconto = Q_Titulo.FieldByName("DATA_DESCONTO").AsDateTime();
        t.data_base = Data_Base;
        const TFigurasBaixa f = FigurasDoTitulo(t, parametros);
        numero_titulo = Q_Titulo.FieldByName("NUMERO_TITULO").AsString();
        codigo_especie = Q_Titulo.FieldByName("CODIGO_ESPECIE").AsString();
        vencimento = Q_Titulo.FieldByName("DATA_VENCIMENTO").AsDateTime();
        titulo_selecionado = campo("SEQUENCIAL_TITULO_RECEBER");
        valor = campo("VALOR");
        valor_aberto = t.valor_aberto;
        datadia = Q_Titulo.FieldByName("DATA_DIA").AsDateTime();
        valorabertodia = campo("VALOR_ABERTO_DIA");
        valor_bruto = f.valor_bruto;
        valor_liquido = valor_liquido_titulo = f.valor_liquido;
        acrescimo1 = f.acrescimo1;
        acrescimo2 = f.acrescimo2;
        desconto1 = f.desconto1;
        desconto2 = f.desconto2;
        conta_acrescimo1 = conta_acrescimo2 = conta_desconto1 = conta_desconto2 = 0;
        // The detail form starts from the figures shown here.
        if (!Q_Titulo.IsEmpty()) {
            Q_Titulo.Edit();
            const std::pair<const char*, double> figuras[] = {{"VALOR_BRUTO", f.valor_bruto}, {"VALOR_LIQUIDO", f.valor_liquido},
                                                              {"ACRESCIMO1", f.acrescimo1},   {"ACRESCIMO2", f.acrescimo2},
                                                              {"DESCONTO1", f.desconto1},     {"DESCONTO2", f.desconto2}};
            for (const auto& [nome, v] : figuras) Q_Titulo.FieldByName(nome).SetAsFloat(v);
            Q_Titulo.Post();
        }
        figurasTitulo_ = true;
    }
    MostraFiguras({lblTitulo, lblVencimento, lblValorAberto, lblValorBruto, lblAcrescimo, lblDesconto, lblValorLiquido});
}

void TF_Identificacao_Credito_Por_Titulo::MostraFiguras(const std::array<TLabel*, 7>& r) {
    r[0]->SetCaption(numero_titulo);
    r[1]->SetCaption(vencimento == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), vencimento));
    r[2]->SetCaption(FormatFloat(Formato, valorabertodia));
    r[3]->SetCaption(FormatFloat(Formato, valor_bruto));
    r[4]->SetCaption(FormatFloat(Formato, acrescimo1 + acrescimo2));
    r[5]->SetCaption(FormatFloat(Formato, desconto1 + desconto2));
    r[6]->SetCaption(FormatFloat(Formato, valor_liquido));
}

void TF_Identificacao_Credito_Por_Titulo::b_baixardetalheClick(QObject*) {
    LocalizaTitulo();
    AtualizaDadosTitulo();
    if (!Q_Titulo.IsEmpty()) F_Identificacao_Credito_Por_Titulo_Detalhe->EditaBaixa(Q_Titulo);
}

// The settlement's amounts and accounts as a row holds them.
void TF_Identificacao_Credito_Por_Titulo::LeFigurasDaBaixa(TDataSet& linha) {
    const auto campo = [&](const char* nome) { return linha.FieldByName(nome).AsFloat(); };
    valor_bruto = campo("VALOR_BRUTO");
    valor_liquido = campo("VALOR_LIQUIDO");
    acrescimo1 = campo("ACRESCIMO1");
    acrescimo2 = campo("ACRESCIMO2");
    desconto1 = campo("DESCONTO1");
    desconto2 = campo("DESCONTO2");
    conta_acrescimo1 = campo("CONTA_ACRESCIMO1");
    conta_acrescimo2 = campo("CONTA_ACRESCIMO2");
    conta_desconto1 = campo("CONTA_DESCONTO1");
    conta_desconto2 = campo("CONTA_DESCONTO2");
}

// What a detail form leaves in its posted row becomes the figures saved.
void TF_Identificacao_Credito_Por_Titulo::RecebeFiguras(TDataSet& linha, bool titulo) {
    LeFigurasDaBaixa(linha);
    (titulo ? valor_liquido_titulo : valor_liquido_cheque) = valor_liquido;
    if (titulo) AtualizaDadosTitulo();
    else AtualizaDadosCheque();
}

// ---------------------------------------------------------------- cheque

void TF_Identificacao_Credito_Por_Titulo::b_ChequeClick(QObject*) {
    ePesqCheque->setFocus();
    const QVariant chave = F_PesquisaGlobal2->Open(
        "SELECT /*PRG # 6746*/ c.sequencial_cheque_pre \"Chave\", c.numero_cheque \"Cheque\", c.codigo_barra \"Código Barra\","
        " c.codigo_banco \"Banco\", c.codigo_agencia \"Agência\", c.numero_conta \"Conta\", c.valor \"Valor\","
        " c.vencimento \"Data Vencimento\", cl.razao_social \"Cliente\","
        " TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(c.sequencial_cheque_pre, :data_base) \"Valor Aberto\","
        " TORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(c.sequencial_cheque_pre, :data_base) \"Valor Atualizado\""
        " FROM TORVA_FIN.CHEQUE_PRE c, TORVA_FIN.CLIENTE cl"
        " WHERE cl.codigo_cliente = c.codigo_cliente AND c.data_baixa IS NULL AND " + DaEmpresaNaCaixa("c.codigo_empresa_local"),
        1, 2, 1, pgStyle::pgWordSearch, {{QStringLiteral("data_base"), Data_Base}, {EmpresaNaCaixa, EmpresaDaCaixa()}});
    if (chave.isNull() || !chave.isValid()) return;
    const auto busca = [&](const char* campo) {
        return BuscaValor("TORVA_FIN.CHEQUE_PRE", campo, "SEQUENCIAL_CHEQUE_PRE", {}, chave).toString();
    };
    switch (ComboBox2->ItemIndex()) {
    case 1:
        ePesqCheque->SetText(busca("NUMERO_CHEQUE"));
        edBanco->SetText(busca("CODIGO_BANCO"));
        edAgencia->SetText(busca("CODIGO_AGENCIA"));
        edConta->SetText(busca("NUMERO_CONTA"));
        break;
    case 2: ePesqCheque->SetText(busca("CODIGO_BARRA")); break;
    default: ePesqCheque->SetText(chave.toString());
    }
}

void TF_Identificacao_Credito_Por_Titulo::ePesqChequeChange(QObject*) {
    const bool texto = !ePesqCheque->Text().isEmpty();
    b_baixarCh->setEnabled(texto);
    b_baixardetalheCh->setEnabled(texto);
}

void TF_Identificacao_Credito_Por_Titulo::ePesqChequeExit(QObject*) {
    if (!ePesqCheque->Text().isEmpty()) {
        LocalizaCheque();
        AtualizaDadosCheque();
    }
    DBLookupComboBox2->setFocus();
}

void TF_Identificacao_Credito_Por_Titulo::LocalizaCheque() {
    if (ePesqCheque->Text().isEmpty()) return;
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ sequencial_cheque_pre FROM TORVA_FIN.CHEQUE_PRE",
                        " WHERE " + DaEmpresaNaCaixa("codigo_empresa_local"), "   AND data_baixa IS NULL"});
    q->ParamByName(EmpresaNaCaixa).SetAsFloat(EmpresaDaCaixa());
    switch (ComboBox2->ItemIndex()) {
    case 1:
        q->SQL.Add("   AND (:numero = 0 OR TO_NUMBER(numero_cheque) = :numero)");
        q->SQL.Add("   AND codigo_agencia = :agencia AND codigo_banco = :banco AND numero_conta = :conta");
        q->ParamByName("numero").SetAsFloat(StrToFloat(ePesqCheque->Text()));
        q->ParamByName("agencia").SetAsString(edAgencia->Text());
        q->ParamByName("banco").SetAsString(edBanco->Text());
        q->ParamByName("conta").SetAsString(edConta->Text());
        break;
    case 2:
        q->SQL.Add("   AND codigo_barra = :codigo");
        q->ParamByName("codigo").SetAsString(ePesqCheque->Text());
        break;
    default:
        q->SQL.Add("   AND (:chave = 0 OR sequencial_cheque_pre = :chave)");
        q->ParamByName("chave").SetAsFloat(StrToFloat(ePesqCheque->Text()));
    }
    q->SQL.Add(" ORDER BY sequencial_cheque_pre");
    q->Open();
    cheque_selecionado = q->IsEmpty() ? 0 : q->Fields(0).AsFloat();
    if (cheque_selecionado != 0) return;
    MessageDlg(QStringLiteral("Cheque Inexistente nesta empresa!"), TMsgDlgType::mtError, mbOK);
    ePesqCheque->setFocus();
    ePesqCheque->SetText({});
    Abort();
}

void TF_Identificacao_Credito_Por_Titulo::AtualizaDadosCheque() {
    if (!figurasCheque_ || Q_Cheque_Selecionado.ParamByName("cheque").AsFloat() != cheque_selecionado) {
        figurasCheque_ = false;
        Q_Cheque_Selecionado.Close();
        Q_Cheque_Selecionado.ParamByName("cheque").SetAsFloat(cheque_selecionado);
        Q_Cheque_Selecionado.ParamByName("data_base").SetAsDateTime(Data_Base);
        Q_Cheque_Selecionado.Open();
        auto p = NovaQuery({"SELECT /*PRG # 6746*/ a1.conta, a2.conta, d1.conta, d2.conta",
                            "  FROM TORVA_FIN.PARAMETROS p, TORVA_FIS.CONTA_CONTABIL a1, TORVA_FIS.CONTA_CONTABIL a2,",
                            "       TORVA_FIS.CONTA_CONTABIL d1, TORVA_FIS.CONTA_CONTABIL d2",
                            " WHERE p.codigo_empresa = :empresa", "   AND a1.codigo_conta_contabil(+) = p.rec_acrescimo1",
                            "   AND a2.codigo_conta_contabil(+) = p.rec_acrescimo2",
                            "   AND d1.codigo_conta_contabil(+) = p.rec_desconto1",
                            "   AND d2.codigo_conta_contabil(+) = p.rec_desconto2"});
        p->ParamByName("empresa").SetAsFloat(EmpresaDaCaixa());
        p->Open();
        if (p->IsEmpty()) Falha(QStringLiteral("Parâmetros Financeiros inexistente nesta empresa!"));
        const auto campo = [this](const char* nome) { return Q_Cheque_Selecionado.FieldByName(nome).AsFloat(); };
        numero_titulo = Q_Cheque_Selecionado.FieldByName("NUMERO_CHEQUE").AsString();
        codigo_especie = Q_Cheque_Selecionado.FieldByName("CODIGO_ESPECIE").AsString();
        vencimento = Q_Cheque_Selecionado.FieldByName("DATA_VENCIMENTO").AsDateTime();
        valor = campo("VALOR");
        valor_aberto = campo("VALOR_ABERTO");
        datadia = Q_Cheque_Selecionado.FieldByName("DATA_DIA").AsDateTime();
        valorabertodia = campo("VALOR_ABERTO_DIA");
        LeFigurasDaBaixa(Q_Cheque_Selecionado);
        valor_liquido_cheque = valor_liquido;
        figurasCheque_ = true;
    }
    MostraFiguras({lblNumeroCheque, lblVencimentoCh, lblVrAbertoCh, lblVrBrutoCh, lblVrAcrescimoCh, lblVrDescontoCh, lblVrLiquidoCh});
}

void TF_Identificacao_Credito_Por_Titulo::b_baixardetalheChClick(QObject*) {
    LocalizaCheque();
    AtualizaDadosCheque();
    if (!Q_Cheque_Selecionado.IsEmpty()) F_Identificacao_Credito_Por_Cheque_Detalhe->EditaBaixa(Q_Cheque_Selecionado);
}

void TF_Identificacao_Credito_Por_Titulo::b_baixarClick(QObject*) {
    if (PageControl1->ActivePage() == TabSheet1) edPesquisaExit(b_baixar);
    else ePesqChequeExit(b_baixarCh);
}

void TF_Identificacao_Credito_Por_Titulo::PageControl1Change(QObject*) {
    if (PageControl1->ActivePage() != TabSheet2) return;
    ComboBox2->SetItemIndex(0);
    ComboBox2Change(ComboBox2);
    ComboBox2->setFocus();
}

void TF_Identificacao_Credito_Por_Titulo::ComboBox2Change(QObject*) {
    const bool numero = ComboBox2->ItemIndex() == 1;
    ePesqCheque->SetText({});
    for (QWidget* w : std::initializer_list<QWidget*>{edBanco, edAgencia, edConta, Label35, Label36, Label37}) w->setVisible(numero);
    for (TEdit* e : {edBanco, edAgencia, edConta}) e->SetText({});
    ePesqCheque->setFixedWidth(numero ? 90 : 370);
}

// ---------------------------------------------------------------- accounts of the detail rows

// An account typed must be of the company and of the last level, active
// or not; none clears its key.
void TF_Identificacao_Credito_Por_Titulo::VerificaContas(TDataSet& d) {
    VerificaContasDaBaixa(d, Q_ValidaConta, EmpresaDaCaixa(), {.Inexistente = true, .Inativa = false});
}

// ---------------------------------------------------------------- save

void TF_Identificacao_Credito_Por_Titulo::AtualizaDataCredito() {
    TF_Identificacao_Credito_Detalhe& detalhe = *F_Identificacao_Credito_Detalhe;
    double total = 0;
    for (TQuery* q : {&detalhe.Q_Total, &detalhe.Q_Total_Cheque}) {
        q->Close();
        q->ParamByName("sequencial_movimento_bancario").SetAsFloat(qryCredito.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
        q->Open();
        total += q->FieldByName("VALOR_TOTAL").AsFloat();
    }
    const bool identificado = FormatFloat(Formato, total) == FormatFloat(Formato, qryCredito.FieldByName("VALOR_CREDITO").AsFloat());
    auto q = NovaQuery({"UPDATE /*PRG # 6746*/ TORVA_FIN.CREDITO_INDEFINIDO",
                        QStringLiteral("   SET DATA_IDENTIFICACAO = %1").arg(identificado ? "TRUNC(SYSDATE)" : "NULL"),
                        " WHERE ID_CREDITO_INDEFINIDO = :id_credito_indefinido"});
    q->ParamByName("id_credito_indefinido").SetAsFloat(qryCredito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    q->ExecSQL();
}

namespace {

const QStringList InsereRecebimento = {
    "BEGIN",
    "  INSERT /*PRG # 6746*/ INTO TORVA_FIN.RECEBIMENTO_TITULO (id_recebimento_titulo, sequencial_titulo_receber,",
    "         sequencial_movimento_bancario, codigo_tipo_baixa, DATA, valor_bruto, valor_liquido, acrescimo1, acrescimo2,",
    "         desconto1, desconto2, conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2)",
    "  VALUES (:id_recebimento_titulo, :escolhido, :sequencial_movimento_bancario, :codigo_tipo_baixa, :data, :valor_bruto,",
    "         :valor_liquido, :acrescimo1, :acrescimo2, :desconto1, :desconto2, :conta_acrescimo1, :conta_acrescimo2,",
    "         :conta_desconto1, :conta_desconto2);",
    "END;"};
const QStringList LigaRecebimento = {
    "INSERT /*PRG # 6746*/ INTO TORVA_FIN.CREDITO_IDENTIFICADO (id_credito_identificado, id_credito_indefinido, id_recebimento_titulo)",
    "VALUES (TORVA_FIN.SQ_CREDITO_IDENTIFICADO.NEXTVAL, :id_credito_indefinido, :id_recebimento_titulo)"};
const QStringList InsereMovimentoCheque = {
    "BEGIN",
    "  INSERT /*PRG # 6746*/ INTO TORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE,",
    "         CODIGO_TIPO_BAIXA, TIPO, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,",
    "         CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2)",
    "  VALUES (:sequencial_movimento_bancario, :escolhido, :codigo_tipo_baixa, 1, :valor_bruto, :valor_liquido, :acrescimo1,",
    "         :acrescimo2, :desconto1, :desconto2, :data, :conta_acrescimo1, :conta_acrescimo2, :conta_desconto1,",
    "         :conta_desconto2);",
    "END;"};
const QStringList LigaMovimentoCheque = {
    "INSERT /*PRG # 6746*/ INTO TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE (id_credito_identificado_cheque, id_credito_indefinido,",
    "       sequencial_movimento_bancario, sequencial_cheque_pre)",
    "VALUES (TORVA_FIN.SQ_CREDITO_IDENTIFICADO_CHEQUE.NEXTVAL, :id_credito_indefinido, :sequencial_movimento_bancario, :escolhido)"};

double Reais(qint64 centavos) { return double(centavos) / 100; }

// What a credit still has, read again under its row's lock: what another
// clerk took of it and committed counts, and one reversed since has nothing.
qint64 PendenteSobTrava(double credito) {
    if (!TravaLinha(QStringLiteral("TORVA_FIN.CREDITO_INDEFINIDO"), QStringLiteral("ID_CREDITO_INDEFINIDO"), credito)) return 0;
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ " + ValorPendente + " valor FROM TORVA_FIN.CREDITO_INDEFINIDO ci",
                        " WHERE ci.id_credito_indefinido = :id_credito_indefinido AND ci.usuario_estorno IS NULL"});
    q->ParamByName("id_credito_indefinido").SetAsFloat(credito);
    q->Open();
    return q->IsEmpty() ? 0 : Centavos(q->Fields(0).AsFloat());
}

// What the title has open today, read again under its row's lock.
qint64 AbertoDoTituloSobTrava(double titulo) {
    TravaLinha(QStringLiteral("TORVA_FIN.TITULO_RECEBER"), QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), titulo);
    auto q = NovaQuery({"SELECT /*PRG # 6746*/ TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:titulo, TRUNC(SYSDATE)) FROM DUAL"});
    q->ParamByName("titulo").SetAsFloat(titulo);
    q->Open();
    return Centavos(q->Fields(0).AsFloat());
}

// Inside the save's transaction, each credit still covers what is taken of
// it, and the title what is paid of it; else the clerk is told, and the
// caller's rollback leaves nothing saved. Credits lock before titles, and
// in their keys' order, as every save of a credit does.
void ConfereAbertos(const std::map<double, qint64>& tomadoDoCredito, std::optional<double> titulo, qint64 bruto) {
    for (const auto& [credito, tomado] : tomadoDoCredito)
        if (tomado > PendenteSobTrava(credito)) Falha(AlemDoCredito);
    if (titulo && bruto > AbertoDoTituloSobTrava(*titulo)) Falha(BrutoAlemDoAberto);
}

// A ledger key of 0 is no account.
void Conta(TQuery& q, const char* nome, double conta) {
    if (conta == 0) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetAsFloat(conta);
}

}  // namespace

void TF_Identificacao_Credito_Por_Titulo::SpeedButton3Click(QObject*) {
    CheckTypedBoxes(*this);
    GravaBaixa(PageControl1->ActivePage() == TabSheet1);
}

void TF_Identificacao_Credito_Por_Titulo::GravaBaixa(bool titulo) {
    const double escolhido = titulo ? titulo_selecionado : cheque_selecionado;
    if (escolhido == 0 || !qryCredito.Active() || qryCredito.IsEmpty()) {
        MessageDlg(titulo ? QStringLiteral("Nenhum título localizado: localize o título a baixar antes de gravar.")
                          : QStringLiteral("Nenhum cheque localizado: localize o cheque a baixar antes de gravar."),
                   TMsgDlgType::mtInformation, mbOK);
        Abort();
    }
    // The amounts as the receipts will hold them, to the cent.
    std::vector<qint64> liquidos;
    qint64 soma = 0;
    for (qryCredito.First(); !qryCredito.Eof(); qryCredito.Next()) {
        liquidos.push_back(Centavos(qryCredito.FieldByName("VALOR_ABERTO").AsFloat()));
        soma += liquidos.back();
    }
    if (FormatFloat(Formato, Reais(soma)) != FormatFloat(Formato, titulo ? valor_liquido_titulo : valor_liquido_cheque)) {
        MessageDlg(QStringLiteral("A soma dos créditos excede ou é inferior ao valor líquido do %1. Verifique!")
                       .arg(titulo ? "título" : "cheque"),
                   TMsgDlgType::mtInformation, mbOK);
        Abort();
    }
    const std::vector<TParcelaCredito> parcelas =
        RateiaPelosCreditos(liquidos, Centavos(acrescimo1), Centavos(acrescimo2), Centavos(desconto1), Centavos(desconto2));
    std::map<double, qint64> tomadoDoCredito;
    qint64 bruto = 0;
    qryCredito.First();
    for (size_t i = 0; i < parcelas.size(); ++i, qryCredito.Next()) {
        tomadoDoCredito[qryCredito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()] += parcelas[i].liquido;
        bruto += parcelas[i].bruto;
    }
    TDatabase& db = qryCredito.Database();
    if (!db.InTransaction()) db.StartTransaction();
    try {
        ConfereAbertos(tomadoDoCredito, titulo ? std::optional<double>(escolhido) : std::nullopt, bruto);
        auto insere = NovaQuery(titulo ? InsereRecebimento : InsereMovimentoCheque);
        auto liga = NovaQuery(titulo ? LigaRecebimento : LigaMovimentoCheque);
        qryCredito.First();
        for (const TParcelaCredito& p : parcelas) {
            const double movimento = qryCredito.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat();
            insere->ParamByName("escolhido").SetAsFloat(escolhido);
            insere->ParamByName("sequencial_movimento_bancario").SetAsFloat(movimento);
            insere->ParamByName("codigo_tipo_baixa").SetAsFloat(qryCredito.FieldByName("CODIGO_TIPO_BAIXA").AsFloat());
            insere->ParamByName("data").SetAsDateTime(qryCredito.FieldByName("DATA").AsDateTime());
            const std::pair<const char*, qint64> valores[] = {{"valor_bruto", p.bruto}, {"valor_liquido", p.liquido},
                                                              {"acrescimo1", p.acrescimo1}, {"acrescimo2", p.acrescimo2},
                                                              {"desconto1", p.desconto1}, {"desconto2", p.desconto2}};
            for (const auto& [nome, centavos] : valores) insere->ParamByName(nome).SetAsFloat(Reais(centavos));
            Conta(*insere, "conta_acrescimo1", conta_acrescimo1);
            Conta(*insere, "conta_acrescimo2", conta_acrescimo2);
            Conta(*insere, "conta_desconto1", conta_desconto1);
            Conta(*insere, "conta_desconto2", conta_desconto2);
            liga->ParamByName("id_credito_indefinido").SetAsFloat(qryCredito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
            if (titulo) {
                const double recebimento = ProximoSequencial("TORVA_FIN.SQ_RECEB_TITULO");
                insere->ParamByName("id_recebimento_titulo").SetAsFloat(recebimento);
                liga->ParamByName("id_recebimento_titulo").SetAsFloat(recebimento);
            } else {
                liga->ParamByName("sequencial_movimento_bancario").SetAsFloat(movimento);
                liga->ParamByName("escolhido").SetAsFloat(escolhido);
            }
            insere->ExecSQL();
            liga->ExecSQL();
            AtualizaDataCredito();
            qryCredito.Next();
        }
        db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        throw;
    }
    F_Identificacao_Credito->b_executa->Click();
    LimpaCampos();
    AtualizaTotalCreditos();
}
