#include "frame/forms/C_PesquisaGlobal5Report.h"

#include "platform/ui/Guard.h"

#include <QHBoxLayout>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

TSpeedButton* Botao(TPanel* painel, const char* nome, const QString& legenda, TNotifyEvent onClick) {
    auto* botao = Named(new TSpeedButton(painel), nome);
    botao->SetCaption(legenda);
    botao->SetHint(legenda);
    botao->OnClick = std::move(onClick);
    painel->layout()->addWidget(botao);
    return botao;
}

TCheckBox* Situacao(TPanel* painel, const char* nome, const QString& legenda, TNotifyEvent onClick) {
    auto* caixa = Named(new TCheckBox(painel), nome);
    caixa->setText(legenda);
    caixa->OnClick = std::move(onClick);
    painel->layout()->addWidget(caixa);
    return caixa;
}

TPanel* Painel(QWidget* pai, QBoxLayout* linha, const char* nome) {
    auto* painel = Named(new TPanel(pai, pai->palette().color(QPalette::Window)), nome);
    new QHBoxLayout(painel);
    linha->addWidget(painel);
    return painel;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TPesquisaPorCampo(owner, {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"},
                        QStringLiteral("&Localizar")) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    Localizar1->setText(QStringLiteral("Localizar"));
    B_Localiza = BotaoLocalizar(Panel2, [this](QObject* s) { B_LocalizaClick(s); });
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    PopupMenu2->AttachTo(Word_Search);

    // Beneath the search, which takes a row of its own on a 1024x768 screen.
    auto* linha = new QHBoxLayout;
    static_cast<QBoxLayout*>(ClientArea->layout())->addLayout(linha);
    pnlAtivo = Painel(ClientArea, linha, "pnlAtivo");
    chkAtivos = Situacao(pnlAtivo, "chkAtivos", QStringLiteral("Ativos"), [this](QObject* s) { chkAtivosClick(s); });
    chkAtivos->SetChecked(true);
    chkInativos = Situacao(pnlAtivo, "chkInativos", QStringLiteral("Inativos"), [this](QObject* s) { chkInativosClick(s); });
    pnlMultiplasSelecao = Painel(ClientArea, linha, "pnlMultiplasSelecao");
    b_SelecionarTodos = Botao(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                              [this](QObject* s) { b_SelecionarTodosClick(s); });
    b_DesmarcarTodos = Botao(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                             [this](QObject* s) { b_DesmarcarTodosClick(s); });
    b_InverterSelecao = Botao(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                              [this](QObject* s) { b_InverterSelecaoClick(s); });
    linha->addStretch();

    Query->CachedUpdates = true;
    Query->UpdateObject = &UPD_Query;
    cxGrid1 = Named(new TcxGrid(ClientArea), "cxGrid1");
    cxGrid1->OnDblClick = [this](QObject* s) { cxGrid1DBTableView1DblClick(s); };
    cxGrid1->OnCellColor = [this](int r, const TGridColumn& c) { return cxGrid1DBTableView1CellColor(r, c); };
    cxGrid1->OnCellTextColor = [this](int r, const TGridColumn& c) { return cxGrid1DBTableView1CellTextColor(r, c); };
    PoeGrade(cxGrid1);
    // The current row's colours follow the cursor.
    Query->AfterScroll = [this](TDataSet&) { cxGrid1->View()->viewport()->update(); };

    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa(); }

QStringList TF_PesquisaGlobal5Report::Consulta() const {
    return {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", MarcaWhere, MarcaOrderBy};
}

void TF_PesquisaGlobal5Report::MontaConsulta() { AbreConsulta(Consulta(), {}); }

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> escolhidos;
    try {
        Prepara();
        if (ShowModal() == mrOk) {
            escolhidos = Escolhidos();
            LimpaParametros();
        }
        Query->Close();
    } catch (const std::exception& e) {
        // An error of the caller's statement must not look like an empty search.
        escolhidos.reset();
        LimpaParametros();
        Query->Close();
        HandleException(e);
    }
    return escolhidos;
}

void TF_PesquisaGlobal5Report::Prepara() {
    TParametrosPesquisa& p = parametrosPesquisa;
    pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    campoAtivo_ = p.nomeCampoAtivo.toUpper();
    pnlAtivo->setVisible(!campoAtivo_.isEmpty());
    MontaConsulta();
    Panel1->show();
    B_Localiza->show();
    Pesquisar1->setEnabled(true);
    ListaColunas();
    BindGrade();
    auto remove = [this](const QString& nome) {
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (ComboBox1->itemText(i).toUpper() == nome) ComboBox1->removeItem(i);
    };
    if (!campoAtivo_.isEmpty()) remove(campoAtivo_);
    // Held by the columns, so that every reopening of the query (a situation
    // box, a search) keeps it.
    const bool aoConteudo = ComboBox1->count() > 3;
    for (TGridColumn& coluna : cxGrid1->Columns)
        if (!coluna.CheckBox) (aoConteudo ? coluna.WholeText : coluna.Stretch) = true;
    cxGrid1->ColumnsChanged();
    if (p.utilizaMultiplasSelecao) remove(QStringLiteral("SEL"));
    ComboBox1->SetItemIndex(p.DefaultField - 1);
    ComboBox2->SetItemIndex(p.DefaultOperator - 1);
    CabeOPainel();
    Tag = 1;
}

// In multiple mode the query's columns fill the grid from the tick boxes
// on, so SEL lands there; otherwise from the first data column. The
// situation flag is never shown as data.
void TF_PesquisaGlobal5Report::BindGrade() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    std::vector<TGridColumn> colunas(grdAtivo + 1);
    TGridColumn& marcas = colunas[grdColunSelecionado];
    marcas.CheckBox = true;
    marcas.Caption = QStringLiteral(" ");
    const int primeira = multipla ? grdColunSelecionado : grdColunSelecionado + 1;
    for (int i = 0; i < Query->FieldCount() && primeira + i < grdAtivo; ++i)
        colunas[size_t(primeira + i)].FieldName = Query->Fields(i).FieldName();
    for (int i = grdColunSelecionado + 1; i < grdAtivo; ++i) {
        const QString& campo = colunas[size_t(i)].FieldName;
        colunas[size_t(i)].Visible = !campo.isEmpty() && campo.toUpper() != campoAtivo_;
    }
    marcas.Visible = multipla;
    colunas[grdAtivo].FieldName = campoAtivo_;
    colunas[grdAtivo].Visible = false;
    cxGrid1->Columns = std::move(colunas);
    cxGrid1->ColumnsChanged();
}

QStringList TF_PesquisaGlobal5Report::Escolhidos() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    QStringList lista;
    if (!Query->Active() || Query->IsEmpty()) return lista;
    if (!p.utilizaMultiplasSelecao) return {Query->Fields(p.ResultField - 1).AsString()};
    TField& sel = Query->FieldByName(QStringLiteral("SEL"));
    const bool unica = Query->RecordCount() == 1;
    for (Query->First(); !Query->Eof(); Query->Next())
        if (unica || sel.AsInteger() == 1) lista << Query->Fields(p.ResultField).AsString();
    return lista;
}

void TF_PesquisaGlobal5Report::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    chkInativos->SetChecked(false);
    chkAtivos->SetChecked(true);
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(bool&) {
    if (ModalResult() != mrOk) LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool ativos = chkAtivos->Checked(), inativos = chkInativos->Checked();
    if (SituacaoOferecida() && !ativos && !inativos) {
        MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), TMsgDlgType::mtInformation,
                   mbOK);
        return;
    }
    THourglass hourglass;
    Reabre([&] {
        Query->SQL.Assign(Consulta());
        MontaCondicao();
        if (!SituacaoOferecida()) return;
        const QString coluna = QuotedName(campoAtivo_);
        Query->SQL.Add(ativos == inativos ? QString() : " AND " + coluna + (ativos ? " = 1 " : " = 0 "));
    });
    EscolheUnica();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) { B_LocalizaClick(B_Localiza); }
void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) { B_LocalizaClick(B_Localiza); }

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); }

void TF_PesquisaGlobal5Report::MarcaTodos(const std::function<int(int)>& novo) {
    if (!Query->Active() || Query->IsEmpty()) return;
    const TBookmark atual = Query->GetBookmark();
    Query->DisableControls();
    struct Reativa {
        TDataSet& d;
        ~Reativa() { d.EnableControls(); }
    } reativa{*Query};
    TField& sel = Query->FieldByName(QStringLiteral("SEL"));
    for (Query->First(); !Query->Eof(); Query->Next()) {
        Query->Edit();
        sel.SetAsInteger(novo(sel.AsInteger()));
        Query->Post();
    }
    Query->GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    MarcaTodos([](int) { return 1; });
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    MarcaTodos([](int) { return 0; });
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    MarcaTodos([](int sel) { return sel == 0 ? 1 : 0; });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (Query->Active() && !Query->IsEmpty() && parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->Edit();
        Query->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
        Query->Post();
    }
    B_OK->Click();
}

QColor TF_PesquisaGlobal5Report::cxGrid1DBTableView1CellColor(int RecNo, const TGridColumn&) {
    return RecNo == Query->RecNo() ? QColor(10, 36, 106) : QColor();
}

// The current row in white, an inactive one in red.
QColor TF_PesquisaGlobal5Report::cxGrid1DBTableView1CellTextColor(int RecNo, const TGridColumn&) {
    if (RecNo == Query->RecNo()) return Qt::white;
    TField* ativo = SituacaoOferecida() ? Query->FindField(campoAtivo_) : nullptr;
    if (ativo && Query->PeekRow(RecNo, [&] { return ativo->AsString(); }) != u"1") return Qt::red;
    return Qt::black;
}
