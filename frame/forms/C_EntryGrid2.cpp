#include "frame/forms/C_EntryGrid2.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_FiltroGlobal.h"
#include "frame/forms/Direitos.h"
#include "frame/forms/MarcasSQL.h"
#include "frame/forms/U_Listagem.h"
#include "frame/forms/U_Listagem5.h"
#include "platform/ui/KeyHandling.h"

namespace {

TPanel* Divisor(TToolBar* barra, const char* nome) {
    auto* divisor = Named(new TPanel(barra), nome);
    divisor->setFixedWidth(8);
    barra->AddWidget(divisor);
    return divisor;
}

TSpeedButton* Botao(TToolBar* barra, const char* nome, const QString& legenda, const QString& dica, TNotifyEvent onClick) {
    TSpeedButton* botao = AddToolButton(barra, nome, legenda, std::move(onClick));
    botao->SetHint(dica);
    return botao;
}

// The captions of the form's grid that shows the query; none when no grid does.
std::vector<TLegendaCampo> LegendasDaGrade(const QWidget& form, const TDataSet& query) {
    for (const TDataGrid* grade : ChildrenOfClass<TDataGrid>(form)) {
        if (grade->DataSet() != &query) continue;
        std::vector<TLegendaCampo> legendas;
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->ColumnField(i))
                legendas.push_back({grade->Column(i).FieldName, grade->View()->model()->headerData(i, Qt::Horizontal).toString()});
        return legendas;
    }
    return {};
}

template <typename Listagem, typename Grade>
void Lista(Grade& grade, const QString& titulo) {
    auto relatorio = std::make_unique<Listagem>();
    relatorio->CriaRelatorio(grade);
    relatorio->QRLabel1->Caption = titulo;
    relatorio->Preview();
}

}  // namespace

TF_EntryGrid2::TF_EntryGrid2(QWidget* owner) : TForm(owner) {
    resize(640, 420);
    SetKeyPreview(true);
    BuildToolBar(this, QSize(70, 26));
    B_Novo = Botao(ToolBar1, "B_Novo", QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"), {});
    B_Altera = Botao(ToolBar1, "B_Altera", QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"), {});
    B_Exclui = Botao(ToolBar1, "B_Exclui", QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"), {});
    ToolButton5 = Divisor(ToolBar1, "ToolButton5");
    B_Filtro = Botao(ToolBar1, "B_Filtro", QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"),
                     [this](QObject* s) { B_FiltroClick(s); });
    B_Print = Botao(ToolBar1, "B_Print", QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"),
                    [this](QObject* s) { B_PrintClick(s); });
    B_Print->setEnabled(false);
    ToolButton6 = Divisor(ToolBar1, "ToolButton6");
    B_Sair = Botao(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                   [this](QObject* s) { B_SairClick(s); });

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    auto item = [this](const char* nome, const QString& legenda, const QKeySequence& atalho,
                       void (TF_EntryGrid2::*clique)(QObject*)) {
        TMenuItem* i = PopupMenu1->Add(nome, legenda, atalho);
        if (clique) i->OnClick = [this, clique](QObject* s) { (this->*clique)(s); };
        return i;
    };
    Novo1 = item("Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), &TF_EntryGrid2::Novo1Click);
    Altera1 = item("Altera1", QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return), &TF_EntryGrid2::Altera1Click);
    Exclui1 = item("Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &TF_EntryGrid2::Exclui1Click);
    PopupMenu1->addSeparator();
    Filtro1 = item("Filtro1", QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F), &TF_EntryGrid2::Filtro1Click);
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), &TF_EntryGrid2::Imprime1Click);
    PopupMenu1->addSeparator();
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4), &TF_EntryGrid2::Sair1Click);
    PopupMenu1->addSeparator();
    Permisses1 = item("Permisses1", QStringLiteral("Permissões"), {}, nullptr);

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_EntryGrid2::FormShow() {
    if (!MainTableFiltro) MainTableFiltro = MainTable;
    SQL_INICIAL_Filtro = MainTableFiltro->SQL.Text();
    Application().ProcessPaintMessages();
    const TDireitos direitos = LeDireitos();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    B_Altera->SetCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    MainTable->Open();
}

void TF_EntryGrid2::FormDestroy() {
    if (MainTable) MainTable->Close();
}

void TF_EntryGrid2::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::NextControl); }

bool TF_EntryGrid2::TrocaFiltro(const QString& Condicao, bool Oculto) {
    const QString atual = MainTableFiltro->SQL.Text();
    TFormPtr<TF_FiltroGlobal> filtro(CreateForm<TF_FiltroGlobal>(Application().Owner()));
    filtro->SQL_MAINTABLE = SQL_INICIAL_Filtro;
    filtro->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
    filtro->CONDICAO_EXTRA = Condicao;
    filtro->ListFieldOrderSelect->SetCommaText(ULTIMO_ORDER_BY_Filtro);
    filtro->Legendas = LegendasDaGrade(*this, *MainTableFiltro);
    const QString novo = filtro->Filtro(*MainTableFiltro, Oculto);
    const std::vector<TParametroFiltro> parametros = filtro->ParametersValues;
    const QString criterio = filtro->MemoWhere->Text();
    const QString ordem = filtro->Ordem();
    filtro.reset();
    if (novo.compare(atual, Qt::CaseInsensitive) == 0) return false;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    ULTIMA_CONDICAO_EXTRA = Condicao;
    THourglass hourglass;
    MainTableFiltro->SQL.SetText(novo);
    AtribuiParametros(*MainTableFiltro, parametros);
    MainTableFiltro->Open();
    return true;
}

void TF_EntryGrid2::B_FiltroClick(QObject*) { TrocaFiltro(ULTIMA_CONDICAO_EXTRA, false); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { TrocaFiltro(Condicao, true); }

void TF_EntryGrid2::OnCliqueTitulo(TDataGrid& Grade, const TGridColumn& Column) {
    THourglass hourglass;
    auto* query = dynamic_cast<TQuery*>(Grade.DataSet());
    if (!query) return;
    const QString nome = QuotedName(Column.FieldName);
    QString texto = query->SQL.Text();
    const bool descendente = texto.contains("ORDER BY " + nome + OrdemAsc);
    if (const qsizetype marca = texto.lastIndexOf(MarcaOrderBy); marca >= 0) {
        texto.truncate(marca);
        while (texto.endsWith(u'\n')) texto.chop(1);
    } else {
        texto = "SELECT * FROM (" + texto + ") X";
    }
    query->SQL.SetText(texto);
    query->SQL.Add(MarcaOrderBy);
    query->SQL.Add("ORDER BY " + nome + (descendente ? OrdemDesc : OrdemAsc));
    query->Open();
    if (query == MainTableFiltro) ULTIMO_ORDER_BY_Filtro = nome;
}

void TF_EntryGrid2::B_PrintClick(QObject*) {
    const QString titulo = "Listagem " + Caption();
    if (Grid) Lista<TF_Listagem>(*Grid, titulo);
    else if (cxGridTV) Lista<TF_Listagem5>(*cxGridTV, titulo);
    else if (cxGridBandTV) Lista<TF_Listagem5>(*cxGridBandTV, titulo);
}

// The row is read again, never posted: a post would run the query's
// handlers, and what they write, outside any save's transaction.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica) {
    auto fresca = NovaQuery({"SELECT * FROM ( " + SQL_INICIAL_Filtro + " )", " WHERE " + pChaveUnica + " = :pChaveUnica"});
    TParams& parametros = fresca->Params();
    for (int i = 0; i < parametros.Count(); ++i) {
        TParam& p = parametros[i];
        if (p.Name.compare(u"pChaveUnica", Qt::CaseInsensitive) == 0) {
            const TField& chave = MainTable->FieldByName(pChaveUnica);
            p.DataType = chave.DataType();
            p.SetValue(chave.Value());
        } else if (i < MainTable->Params().Count()) {
            const TParam& origem = MainTable->Params()[i];
            p.DataType = origem.DataType;
            p.SetValue(origem.Value());
        }
    }
    fresca->Open();
    if (!fresca->IsEmpty()) MainTable->RefreshRecord(*fresca);
}

void TF_EntryGrid2::B_SairClick(QObject*) { Close(); }
void TF_EntryGrid2::Novo1Click(QObject*) { B_Novo->Click(); }
void TF_EntryGrid2::Altera1Click(QObject*) { B_Altera->Click(); }
void TF_EntryGrid2::Exclui1Click(QObject*) { B_Exclui->Click(); }
void TF_EntryGrid2::Filtro1Click(QObject*) { B_Filtro->Click(); }
void TF_EntryGrid2::Imprime1Click(QObject*) { B_Print->Click(); }
void TF_EntryGrid2::Sair1Click(QObject*) { B_Sair->Click(); }
