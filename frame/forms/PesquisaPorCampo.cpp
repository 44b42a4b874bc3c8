#include "frame/forms/PesquisaPorCampo.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <QScreen>
#include <algorithm>

namespace {

int UltimaLinhaCom(const TSqlLines& sql, const QString& marca) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].contains(marca)) return i;
    return -1;
}

TRadioButton* Caixa(QWidget* painel, const char* nome, const QString& legenda) {
    auto* radio = Named(new TRadioButton(painel), nome);
    radio->setText(legenda);
    return radio;
}

}  // namespace

TPredicado Predicado(const QString& operador, const QString& valor) {
    const QString v = valor.trimmed();
    const QString parametro = u':' + ParametroPesquisa;
    if (operador == u"Contendo") return {"LIKE " + parametro, u'%' + v + u'%'};
    if (operador == u"Iniciado") return {"LIKE " + parametro, v + u'%'};
    if (operador == u"Finalizado") return {"LIKE " + parametro, u'%' + v};
    static const QStringList comparacoes{"=", "<", "<=", ">", ">=", "<>"};
    if (!comparacoes.contains(operador)) throw Exception(QStringLiteral("Escolha na lista o operador da pesquisa."));
    return {operador + u' ' + parametro, v};
}

TPesquisaPorCampo::TPesquisaPorCampo(QWidget* owner, const QStringList& operadores, const QString& legendaPesquisar)
    : TDialogoPesquisa(owner, legendaPesquisar) {
    ComboBox1 = Named(new TComboBox(Panel1), "ComboBox1");
    ComboBox2 = Named(new TComboBox(Panel1), "ComboBox2");
    ComboBox2->addItems(operadores);
    Word_Search = Named(new TEdit(Panel1), "Word_Search");
    RadioMinuscula = Caixa(Panel1, "RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioMaiuscula = Caixa(Panel1, "RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMaiuscula->SetChecked(true);
    RadioIdentico = Caixa(Panel1, "RadioIdentico", QStringLiteral("&Idêntico"));
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Word_Search, RadioMinuscula, RadioMaiuscula,
                                                      RadioIdentico})
        Panel1->layout()->addWidget(w);
    // Room for the longest name and operator, and for a CNPJ typed whole.
    for (TComboBox* lista : {ComboBox1, ComboBox2}) lista->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2->setMinimumWidth(ComboBox2->sizeHint().width());
    Word_Search->setMinimumWidth(Word_Search->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) + 16);
    PopupMenu1->AttachTo(this);
    PopupMenu2 = Named(new TPopupMenu(this), "PopupMenu2");
    Localizar1 = PopupMenu2->Add("Localizar1", QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    Localizar1->OnClick = [this](QObject* s) { Localizar1Click(s); };
}

void TPesquisaPorCampo::Localizar1Click(QObject*) {
    Pesquisa();
    Grade().setFocus();
}

void TPesquisaPorCampo::AbreConsulta(const QStringList& linhas, const QVariantMap& valores) {
    Query->Close();
    Query->SQL.Assign(linhas);
    for (TParam& p : Query->Params()) p = TParam(p.Name);  // nothing left from an earlier caller
    for (auto v = valores.begin(); v != valores.end(); ++v) Query->ParamByName(v.key()).SetValue(v.value());
    Query->Open();
}

void TPesquisaPorCampo::ListaColunas() {
    ComboBox1->clear();
    TiposDasColunas.clear();
    for (int i = 0; i < Query->FieldCount(); ++i) {
        ComboBox1->addItem(Query->Fields(i).FieldName());
        TiposDasColunas.insert(Query->Fields(i).FieldName(), Query->Fields(i).DataType());
    }
    ComboBox1->setMinimumWidth(ComboBox1->sizeHint().width());
}

void TPesquisaPorCampo::OfereceBusca(pgStyle Style, int DefaultField, int DefaultOperator) {
    const bool oferece = Style == pgStyle::pgWordSearch;
    Panel1->setVisible(oferece);
    Pesquisar1->setEnabled(oferece);
    if (!oferece) return;
    ListaColunas();
    ComboBox1->SetItemIndex(DefaultField - 1);
    ComboBox2->SetItemIndex(DefaultOperator - 1);
    CabeOPainel();
}

void TPesquisaPorCampo::CabeOPainel() {
    const int largura = std::min(std::max(width(), minimumSizeHint().width()), screen()->availableGeometry().width());
    if (largura != width()) resize(largura, height());
}

void TPesquisaPorCampo::MontaCondicao() {
    if (ComboBox1->Text().isEmpty()) throw Exception(QStringLiteral("Escolha na lista a coluna da pesquisa."));
    TSqlLines& sql = Query->SQL;
    const int where = UltimaLinhaCom(sql, MarcaWhere);
    for (int i = UltimaLinhaCom(sql, MarcaOrderBy) - 1; i >= where; --i) sql.Delete(i);
    const QString coluna = QuotedName(ComboBox1->Text());
    const TCondicao condicao = Condicao(coluna, ComboBox2->Text(), Word_Search->Text());
    sql.Insert(where, MarcaWhere);
    sql.Insert(where + 1, "WHERE " + condicao.Expressao + u' ' + condicao.Comparacao);
    TParam& parametro = Query->ParamByName(ParametroPesquisa);
    parametro = TParam(parametro.Name);  // of the type of this search's value
    parametro.SetValue(condicao.Valor);
}

// A date or a number is compared as such; its text only by the LIKE
// operators, a date's as the clerk sees it. A text follows the case mode.
TPesquisaPorCampo::TCondicao TPesquisaPorCampo::Condicao(const QString& coluna, const QString& operador, const QString& valor) const {
    const TField* campo = Query->FindField(ComboBox1->Text());
    TFieldType tipo = TiposDasColunas.value(ComboBox1->Text(), TFieldType::ftUnknown);
    if (tipo == TFieldType::ftUnknown && campo) tipo = campo->DataType();
    const bool data = tipo == TFieldType::ftDate || tipo == TFieldType::ftDateTime;
    const bool numero = tipo == TFieldType::ftInteger || tipo == TFieldType::ftFloat;
    const TPredicado predicado = Predicado(operador, valor);
    const bool semelhanca = predicado.Comparacao.startsWith(u"LIKE");
    if (data && semelhanca) return {"TO_CHAR(" + coluna + ", 'DD/MM/YYYY')", predicado.Comparacao, predicado.Valor};
    if (data) return {"TRUNC(" + coluna + ")", predicado.Comparacao, ToQDate(StrToDate(predicado.Valor))};
    if (numero && !semelhanca) return {coluna, predicado.Comparacao, StrToAmount(predicado.Valor)};
    if (RadioMaiuscula->Checked()) return {"Upper(" + coluna + ")", predicado.Comparacao, predicado.Valor.toUpper()};
    if (RadioMinuscula->Checked()) return {"Lower(" + coluna + ")", predicado.Comparacao, predicado.Valor.toLower()};
    return {coluna, predicado.Comparacao, predicado.Valor};
}

void TPesquisaPorCampo::Reabre(const std::function<void()>& reescreve) {
    const QStringList antes = Query->SQL.Lines();
    const TParams parametros = Query->Params();
    try {
        reescreve();
        Query->Open();
    } catch (...) {
        Query->SQL.Assign(antes);
        Query->Params().AssignValues(parametros);
        Query->Open();
        throw;
    }
}

void TPesquisaPorCampo::EscolheUnica() {
    if (Query->RecordCount() == 1) return B_OK->Click();
    if (Query->RecordCount() > 1) {
        Query->First();
        Abort();
    }
}

TSpeedButton* TPesquisaPorCampo::BotaoLocalizar(TPanel*& Panel2, TNotifyEvent onClick) {
    Panel2 = Named(new TPanel(ToolBar1), "Panel2");
    Panel2->setFixedWidth(8);
    ToolBar1->AddWidget(Panel2);
    TSpeedButton* botao = AddToolButton(ToolBar1, "B_Localiza", QStringLiteral("&Localizar"), std::move(onClick));
    botao->SetHint(QStringLiteral("Localiza um registro"));
    botao->setEnabled(false);
    return botao;
}

void TPesquisaPorCampo::OrdenaPelaColuna(QString campo) {
    THourglass hourglass;
    Reabre([&] {
        TSqlLines& sql = Query->SQL;
        for (int i = sql.Count() - 1, marca = UltimaLinhaCom(sql, MarcaOrderBy); i >= marca; --i) sql.Delete(i);
        sql.Add(MarcaOrderBy);
        sql.Add("ORDER BY " + QuotedName(campo));
    });
}

TDBGrid* TPesquisaPorCampo::GradeDeEscolha() {
    auto* grade = Named(new TDBGrid(ClientArea), "DBGrid1");
    grade->OnDblClick = [this](QObject*) { B_OK->Click(); };
    grade->OnTitleClick = [this](const TGridColumn& c) { OrdenaPelaColuna(c.FieldName); };
    PoeGrade(grade);
    return grade;
}

QVariant TPesquisaPorCampo::Escolhe(int coluna) {
    const bool ok = ShowModal() == mrOk && Query->Active();
    const QVariant valor = ok ? Query->Fields(coluna - 1).Value() : QVariant();
    Query->Close();
    return valor;
}
