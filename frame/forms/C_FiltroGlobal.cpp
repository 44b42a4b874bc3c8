#include "frame/forms/C_FiltroGlobal.h"

#include "frame/forms/CriterioFiltro.h"
#include "frame/forms/MarcasSQL.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString Desc = QStringLiteral(" desc");

TLabel* Rotulo(QWidget* pai, const char* nome, const QString& legenda) {
    auto* rotulo = Named(new TLabel(pai), nome);
    rotulo->SetCaption(legenda);
    return rotulo;
}

TSpeedButton* Botao(QWidget* pai, const char* nome, const QString& legenda, TNotifyEvent onClick) {
    auto* botao = Named(new TSpeedButton(pai), nome);
    botao->SetCaption(legenda);
    botao->OnClick = std::move(onClick);
    return botao;
}

QStringList NomesDosCampos(TDataSet& tabela) {
    QStringList nomes;
    for (int i = 0; i < tabela.FieldCount(); ++i) nomes << tabela.Fields(i).FieldName();
    return nomes;
}

// Wide enough for its longest item beside its scroll bar.
void CabeOMaisLongo(TListBox& lista) {
    lista.setMinimumWidth(lista.sizeHintForColumn(0) + 2 * lista.frameWidth() +
                          lista.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

// A label over a widget, as one column.
QVBoxLayout* Coluna(QWidget* rotulo, QWidget* conteudo) {
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(rotulo);
    coluna->addWidget(conteudo, 1);
    return coluna;
}

}  // namespace

void AtribuiParametros(TQuery& Query, const std::vector<TParametroFiltro>& Parametros) {
    for (const TParametroFiltro& p : Parametros) {
        TParam* param = Query.Params().FindParam(p.Nome);
        if (!param) continue;
        param->DataType = p.Tipo;
        param->SetValue(p.Valor);
    }
}

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    SetCaption(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(560, 380);
    BuildToolBar(this, QSize(70, 26));
    B_OK = AddToolButton(ToolBar1, "B_OK", QStringLiteral("&OK"), [this](QObject* s) { B_OKClick(s); });
    B_Cancela = AddToolButton(ToolBar1, "B_Cancela", QStringLiteral("&Cancela"), [this](QObject* s) { B_CancelaClick(s); });

    PageControl1 = Named(new QTabWidget(ClientArea), "PageControl1");
    (new QVBoxLayout(ClientArea))->addWidget(PageControl1);
    TabSheet1 = Named(new QWidget, "TabSheet1");
    TabSheet2 = Named(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Critério de Seleção"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Classificação"));
    MontaCriterio();
    MontaClassificacao();

    Query1 = new TQuery(QStringLiteral("Data_Base"));
    Query1->Name = QStringLiteral("Query1");
}

TF_FiltroGlobal::~TF_FiltroGlobal() { delete Query1; }

void TF_FiltroGlobal::MontaCriterio() {
    ListFieldWhere = Named(new TListBox(TabSheet1, true), "ListFieldWhere");
    Label1 = Rotulo(TabSheet1, "Label1", QStringLiteral("Campos disponíveis"));
    MemoWhere = Named(new TMemo(TabSheet1), "MemoWhere");
    Label2 = Rotulo(TabSheet1, "Label2", QStringLiteral("Critério"));
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Operadores"), TabSheet1), "GroupBox1");
    auto* grade = new QGridLayout(GroupBox1);
    int posicao = 0;
    auto poe = [&](TSpeedButton* botao) {
        grade->addWidget(botao, posicao / 2, posicao % 2);
        ++posicao;
        return botao;
    };
    auto comparacao = [&](const char* nome, const char* operador, const QString& dica, const QString& titulo) {
        return poe(Operador(nome, operador, dica, [=, this] { return Expressao(titulo, operador); }));
    };
    auto texto = [&](const char* nome, const QString& legenda, const QString& dica, const QString& fragmento) {
        return poe(Operador(nome, legenda, dica, [=] { return fragmento; }));
    };
    auto padrao = [&](const char* nome, const QString& legenda, int opcao) {
        return poe(Operador(nome, legenda, {}, [=, this] { return ExpressaoLike(opcao); }));
    };
    SpeedButton3 = comparacao("SpeedButton3", "=", QStringLiteral("Igual"), QStringLiteral("Valor igual a"));
    SpeedButton6 = comparacao("SpeedButton6", "<>", QStringLiteral("Diferente"), QStringLiteral("Diferente de"));
    SpeedButton14 = comparacao("SpeedButton14", "<", QStringLiteral("Menor"), QStringLiteral("Menor que"));
    SpeedButton16 = comparacao("SpeedButton16", ">", QStringLiteral("Maior"), QStringLiteral("Maior que"));
    SpeedButton13 = comparacao("SpeedButton13", "<=", QStringLiteral("Menor ou Igual"), QStringLiteral("Menor ou igual a"));
    SpeedButton15 = comparacao("SpeedButton15", ">=", QStringLiteral("Maior ou Igual"), QStringLiteral("Maior ou igual a"));
    SpeedButton9 = texto("SpeedButton9", QStringLiteral("E"), {}, QStringLiteral(" AND "));
    SpeedButton8 = texto("SpeedButton8", QStringLiteral("OU"), {}, QStringLiteral(" OR "));
    SpeedButton4 = texto("SpeedButton4", QStringLiteral("("), QStringLiteral("Abre Parênteses"), QStringLiteral(" ( "));
    SpeedButton5 = texto("SpeedButton5", QStringLiteral(")"), QStringLiteral("Fecha Parênteses"), QStringLiteral(" ) "));
    SpeedButton7 = padrao("SpeedButton7", QStringLiteral("Iniciado por"), 1);
    SpeedButton11 = padrao("SpeedButton11", QStringLiteral("Contendo"), 2);
    SpeedButton10 = padrao("SpeedButton10", QStringLiteral("Finalizado por"), 3);
    SpeedButton12 = poe(Operador("SpeedButton12", QStringLiteral("Período"), {}, [this] { return Periodo(); }));
    SpeedButton1 = Botao(TabSheet1, "SpeedButton1", QStringLiteral("&Limpar"), [this](QObject* s) { SpeedButton1Click(s); });
    SpeedButton2 = Botao(TabSheet1, "SpeedButton2", QStringLiteral("&Restaurar"), [this](QObject* s) { SpeedButton2Click(s); });

    auto* memo = Coluna(Label2, MemoWhere);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    botoes->addStretch();
    memo->addLayout(botoes);
    auto* linha = new QHBoxLayout(TabSheet1);
    linha->addLayout(Coluna(Label1, ListFieldWhere));
    linha->addWidget(GroupBox1);
    linha->addLayout(memo, 1);
}

void TF_FiltroGlobal::MontaClassificacao() {
    ListFieldOrder = Named(new TListBox(TabSheet2, true), "ListFieldOrder");
    ListFieldOrder->OnDblClick = [this](QObject* s) { B_adicionaClick(s); };
    Label3 = Rotulo(TabSheet2, "Label3", QStringLiteral("Campos disponíveis"));
    ListFieldOrderSelect = Named(new TListBox(TabSheet2), "ListFieldOrderSelect");
    ListFieldOrderSelect->OnDblClick = [this](QObject* s) { B_RemoveClick(s); };
    Label4 = Rotulo(TabSheet2, "Label4", QStringLiteral("Classificar por"));
    B_adiciona = Botao(TabSheet2, "B_adiciona", QStringLiteral("&Adiciona >>"), [this](QObject* s) { B_adicionaClick(s); });
    B_Remove = Botao(TabSheet2, "B_Remove", QStringLiteral("<< &Remove"), [this](QObject* s) { B_RemoveClick(s); });
    ckDesc = Named(new TCheckBox(TabSheet2), "ckDesc");
    ckDesc->setText(QStringLiteral("Decrescente"));

    auto* meio = new QVBoxLayout;
    meio->addStretch();
    meio->addWidget(B_adiciona);
    meio->addWidget(B_Remove);
    meio->addWidget(ckDesc);
    meio->addStretch();
    auto* linha = new QHBoxLayout(TabSheet2);
    linha->addLayout(Coluna(Label3, ListFieldOrder), 1);
    linha->addLayout(meio);
    linha->addLayout(Coluna(Label4, ListFieldOrderSelect), 1);
}

TSpeedButton* TF_FiltroGlobal::Operador(const char* nome, const QString& legenda, const QString& dica,
                                        std::function<QString()> fragmento) {
    TSpeedButton* botao = Botao(GroupBox1, nome, legenda, [this, fragmento](QObject*) {
        MemoWhere->SetText(MemoWhere->Text() + fragmento());
    });
    botao->SetHint(dica);
    return botao;
}

QString TF_FiltroGlobal::Filtro(TQuery& MainTable, bool Oculto) {
    MTable = &MainTable;
    ParametersValues.clear();
    for (const TParam& p : MainTable.Params()) ParametersValues.push_back({p.Value(), p.Name, p.DataType});
    if (Legendas.empty())
        for (const QString& nome : NomesDosCampos(MainTable)) Legendas.push_back({nome, nome});
    const QStringList ordem = ListFieldOrderSelect->Values();
    ListFieldOrderSelect->clear();
    QStringList escolhidos;
    for (const QString& item : ordem) {
        const bool descendente = item.endsWith(Desc, Qt::CaseInsensitive);
        escolhidos << (descendente ? item.chopped(Desc.size()) : item);
        Oferece(*ListFieldOrderSelect, escolhidos.last(), descendente ? item.right(Desc.size()) : QString());
    }
    ListFieldWhere->clear();
    ListFieldOrder->clear();
    for (const TLegendaCampo& l : Legendas) {
        Oferece(*ListFieldWhere, l.Campo);
        if (!escolhidos.contains(l.Campo, Qt::CaseInsensitive)) Oferece(*ListFieldOrder, l.Campo);
    }
    for (TListBox* lista : {ListFieldWhere, ListFieldOrder, ListFieldOrderSelect}) CabeOMaisLongo(*lista);
    StrWhere = MemoWhere->Text();
    if (Oculto) {
        Aceita();
        return ResultCommand;
    }
    return ShowModal() == mrOk ? ResultCommand : MainTable.SQL.Text();
}

QString TF_FiltroGlobal::Ordem() const { return CommaTextOf(ListFieldOrderSelect->Values()); }

QString TF_FiltroGlobal::Legenda(const QString& campo) const {
    for (const TLegendaCampo& l : Legendas)
        if (l.Campo.compare(campo, Qt::CaseInsensitive) == 0) return l.Legenda;
    return campo;
}

void TF_FiltroGlobal::Oferece(TListBox& lista, const QString& campo, const QString& sufixo) {
    lista.Add(Legenda(campo) + sufixo, campo + sufixo);
}

void TF_FiltroGlobal::Aceita() {
    const QString memo = MemoWhere->Text(), extra = CONDICAO_EXTRA;
    QString criterio;
    if (!memo.trimmed().isEmpty() && !extra.trimmed().isEmpty()) criterio = "(" + memo + ") AND (" + extra + ")";
    else if (!memo.trimmed().isEmpty()) criterio = "(" + memo + ")";
    else if (!extra.trimmed().isEmpty()) criterio = "(" + extra + ")";
    criterio = criterio.trimmed();
    const QString ordem = Ordem().trimmed();
    const QString classificacao = ordem.isEmpty() ? QString() : u'\n' + MarcaOrderBy + " order by " + AjustaOrdemDesc(ordem);
    const QString consulta = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";
    const QString comando = consulta + (criterio.isEmpty() ? QString() : "\n where " + criterio) + classificacao;
    try {
        if (!memo.trimmed().isEmpty()) {
            QStringList nomes;
            for (const TParametroFiltro& p : ParametersValues) nomes << p.Nome;
            VerificaCriterio(memo, NomesDosCampos(*MTable), nomes);
        }
        Query1->Close();
        Query1->SQL.SetText(consulta + "\n where " + (criterio.isEmpty() ? QString() : criterio + " and ") + "1 = 0" +
                            classificacao);
        AtribuiParametros(*Query1, ParametersValues);
        Query1->Open();
        Query1->Close();
    } catch (const std::exception& e) {
        MessageDlg("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r" + ExceptionMessage(e),
                   TMsgDlgType::mtError, mbOK);
        Abort();
    }
    ResultCommand = comando;
    const QStringList usados = ParseSqlParams(comando).names;
    std::erase_if(ParametersValues,
                  [&](const TParametroFiltro& p) { return !usados.contains(p.Nome, Qt::CaseInsensitive); });
}

QString TF_FiltroGlobal::AjustaOrdemDesc(const QString& s) {
    QString ordem = s;
    for (qsizetype i; (i = ordem.indexOf(Desc + u'"', 0, Qt::CaseInsensitive)) >= 0;) {
        ordem.remove(i + Desc.size(), 1);
        ordem.insert(i, u'"');
    }
    return ordem;
}

QString TF_FiltroGlobal::CampoSelecionado() const {
    const QList<QListWidgetItem*> selecionados = ListFieldWhere->selectedItems();
    return selecionados.isEmpty() ? QString() : ListFieldWhere->Value(ListFieldWhere->row(selecionados.first()));
}

QString TF_FiltroGlobal::NovoParametro(const QVariant& valor) {
    QString nome;
    for (int n = ParametersCount() + 1; nome.isEmpty(); ++n) {
        nome = "Filtro" + QString::number(n);
        for (const TParametroFiltro& p : ParametersValues)
            if (p.Nome.compare(nome, Qt::CaseInsensitive) == 0) nome.clear();
    }
    const TFieldType tipo = valor.typeId() == QMetaType::QDate    ? TFieldType::ftDate
                            : valor.typeId() == QMetaType::Double ? TFieldType::ftFloat
                                                                  : TFieldType::ftString;
    ParametersValues.push_back({valor, nome, tipo});
    return u':' + nome;
}

// A date or a number is bound as one, as Oracle compares a text with the
// column it converts to the column's type; SQLite would compare it as text.
QVariant TF_FiltroGlobal::FormataValorFiltro(const QString& s) {
    const TField* campo = MTable ? MTable->FindField(CampoSelecionado()) : nullptr;
    const TFieldType tipo = campo ? campo->DataType() : TFieldType::ftUnknown;
    if (tipo == TFieldType::ftInteger || tipo == TFieldType::ftFloat) {
        try {
            return StrToAmount(s.trimmed());
        } catch (const EConvertError&) {
            MessageDlg(QStringLiteral("Valor Inválido!\n\rEstilo válido : 1.500,00"), TMsgDlgType::mtError, mbOK);
            Abort();
        }
    }
    if (tipo != TFieldType::ftDate && tipo != TFieldType::ftDateTime) return s;
    try {
        return ToQDate(StrToDate(s));
    } catch (const EConvertError&) {
        MessageDlg(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"), TMsgDlgType::mtError, mbOK);
        Abort();
    }
}

QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador) {
    const QString valor = InputBox(titulo, {}, {});
    const QString campo = CampoSelecionado();
    if (campo.isEmpty()) {
        MessageDlg(QStringLiteral("Selecione um campo disponível!"), TMsgDlgType::mtError, mbOK);
        return {};
    }
    if (valor.isEmpty()) return {};
    const QVariant tipado = FormataValorFiltro(valor);
    return u' ' + QuotedName(campo) + u' ' + operador + u' ' + NovoParametro(tipado);
}

QString TF_FiltroGlobal::ExpressaoLike(int opcao) {
    const QString campo = CampoSelecionado();
    if (campo.isEmpty()) throw Exception(QStringLiteral("Nenhum campo foi selecionado !"));
    static const QString titulos[] = {QStringLiteral("Iniciado por"), QStringLiteral("Contendo"),
                                      QStringLiteral("Finalizado por")};
    const QString texto = InputBox(titulos[opcao - 1], {}, {}).trimmed();
    if (texto.isEmpty()) return {};
    const QString padrao = opcao == 1 ? texto + u'%' : opcao == 2 ? u'%' + texto + u'%' : u'%' + texto;
    return u' ' + QuotedName(campo) + " like " + NovoParametro(padrao);
}

// An empty answer to either prompt appends nothing.
QString TF_FiltroGlobal::Periodo() {
    const QString campo = CampoSelecionado();
    if (campo.isEmpty()) {
        MessageDlg(QStringLiteral("Selecione um campo disponível!"), TMsgDlgType::mtError, mbOK);
        return {};
    }
    const QString inicial = InputBox(QStringLiteral("Valor Inicial"), {}, {});
    if (inicial.isEmpty()) return {};
    const QVariant de = FormataValorFiltro(inicial);
    const QString final = InputBox(QStringLiteral("Valor Final"), {}, {});
    if (final.isEmpty()) return {};
    const QVariant ate = FormataValorFiltro(final);
    const QString primeiro = NovoParametro(de);
    return u' ' + QuotedName(campo) + " BETWEEN " + primeiro + " AND " + NovoParametro(ate);
}

void TF_FiltroGlobal::B_OKClick(QObject*) {
    Aceita();
    SetModalResult(mrOk);
}

void TF_FiltroGlobal::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }

void TF_FiltroGlobal::B_adicionaClick(QObject*) {
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0) return;
    Oferece(*ListFieldOrderSelect, ListFieldOrder->Value(i), ckDesc->Checked() ? Desc : QString());
    delete ListFieldOrder->takeItem(i);
}

void TF_FiltroGlobal::B_RemoveClick(QObject*) {
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0) return;
    QString nome = ListFieldOrderSelect->Value(i);
    if (nome.endsWith(Desc)) nome.chop(Desc.size());
    Oferece(*ListFieldOrder, nome);
    delete ListFieldOrderSelect->takeItem(i);
}

void TF_FiltroGlobal::SpeedButton1Click(QObject*) { MemoWhere->clear(); }
void TF_FiltroGlobal::SpeedButton2Click(QObject*) { MemoWhere->SetText(StrWhere); }
