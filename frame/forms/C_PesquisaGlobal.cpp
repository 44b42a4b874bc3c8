#include "frame/forms/C_PesquisaGlobal.h"

#include "frame/forms/MarcasSQL.h"
#include "platform/core/Exceptions.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : TDialogoPesquisa(owner, QStringLiteral("&Pesquisar")) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(560, 380);
    Word_Search = Named(new TEdit(Panel1), "Word_Search");
    B_Pesquisa = Named(new TSpeedButton(Panel1), "B_Pesquisa");
    B_Pesquisa->SetCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    Label1 = Named(new TLabel(Panel1), "Label1");
    Label1->SetCaption(QStringLiteral("Modo de Pesquisa:"));
    RadioButton1 = Named(new TRadioButton(Panel1), "RadioButton1");
    RadioButton1->setText(QStringLiteral("Conteúdo"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->SetChecked(true);
    RadioButton2 = Named(new TRadioButton(Panel1), "RadioButton2");
    RadioButton2->setText(QStringLiteral("Iniciado por"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = Named(new TRadioButton(Panel1), "RadioButton3");
    RadioButton3->setText(QStringLiteral("Finalizado por"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    for (QWidget* w : std::initializer_list<QWidget*>{Word_Search, B_Pesquisa, Label1, RadioButton1, RadioButton2, RadioButton3})
        Panel1->layout()->addWidget(w);

    DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](const TGridColumn& c) { DBGrid1TitleClick(c); };
    PoeGrade(DBGrid1);
    PopupMenu1->AttachTo(DBGrid1);
    PopupMenu2 = Named(new TPopupMenu(this), "PopupMenu2");
    Pesquisar2 = PopupMenu2->Add("Pesquisar2", QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    Pesquisar2->OnClick = [this](QObject* s) { Pesquisar2Click(s); };
    PopupMenu2->AttachTo(Panel1);

    OnShow = [this] { FormShow(); };
}

QVariant TF_PesquisaGlobal::Open() {
    QVariant result;
    if (ShowModal() == mrOk && Query->Active()) {
        result = Query->Fields(ResultField - 1).Value();
        Results.clear();
        for (int i = 0; i < Query->FieldCount(); ++i) Results << Query->Fields(i).Value();
    }
    Query->Close();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const { return Results.value(index - 1); }

void TF_PesquisaGlobal::DefineWordSearch() {
    const QString texto = Word_Search->Text().toUpper().trimmed();
    const QString padrao = RadioButton2->Checked()   ? texto + u'%'
                           : RadioButton3->Checked() ? u'%' + texto
                                                     : u'%' + texto + u'%';
    Query->ParamByName(QStringLiteral("WordSearch")).SetAsString(padrao);
}

void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        DefineWordSearch();
    }
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    DefineWordSearch();
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) { B_OK->Click(); }
void TF_PesquisaGlobal::DBGrid1TitleClick(const TGridColumn& Column) { OrdenaPorColuna(*DBGrid1, Column); }

namespace {

// The statement split at its first "where" and its first "order by", as
// the lower-cased text finds them.
struct TPartesSQL {
    QString cabeca, condicao, ordem;
    bool temCondicao = false;
};

TPartesSQL Divide(const QString& texto) {
    const QString minusculo = texto.toLower();
    const qsizetype where = minusculo.indexOf(QStringLiteral("where"));
    const qsizetype orderBy = minusculo.indexOf(QStringLiteral("order by"));
    TPartesSQL partes;
    const qsizetype corte = where >= 0 ? where : orderBy;
    partes.cabeca = corte >= 0 ? texto.left(corte) : texto;
    if (where >= 0) {
        const qsizetype fim = orderBy > where ? orderBy : texto.size();
        partes.condicao = texto.mid(where + 6, fim - where - 6);
        partes.temCondicao = true;
    }
    if (orderBy >= 0) partes.ordem = texto.mid(orderBy + 9);
    return partes;
}

}  // namespace

void OrdenaPorColuna(TDataGrid& Grid, const TGridColumn& Column) {
    THourglass hourglass;
    auto* query = dynamic_cast<TQuery*>(Grid.DataSet());
    if (!query) return;
    const QString nome = QuotedName(Column.FieldName);  // the column goes when the query reopens
    const QString anterior = query->SQL.Text();
    const TParams parametros = query->Params();
    auto troca = [&](const QString& texto) {
        query->SQL.SetText(texto);
        query->Params().AssignValues(parametros);
        query->Close();
        query->Open();
    };
    const TPartesSQL partes = Divide(anterior);
    QString novo = partes.cabeca;
    if (partes.temCondicao && !partes.condicao.trimmed().isEmpty()) novo += " where " + partes.condicao.trimmed();
    if (partes.ordem != nome) {
        const bool descendente = anterior.contains(" order by " + nome + OrdemAsc);
        novo += " order by " + nome + (descendente ? OrdemDesc : OrdemAsc);
    }
    try {
        troca(novo);
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Erro no filtro!"), TMsgDlgType::mtError, mbOK);
        troca(anterior);
        Abort();
    }
}
