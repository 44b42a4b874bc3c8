#include "frame/forms/C_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool EhRowId(const QString& nome) { return nome.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0; }

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TPesquisaPorCampo(owner, {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"},
                        QStringLiteral("&Localizar")) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    B_Localiza = BotaoLocalizar(Panel2, [this](QObject* s) { B_LocalizaClick(s); });
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    PopupMenu2->AttachTo(Word_Search);

    DBGrid1 = GradeDeEscolha();
    Query->AfterOpen = [this](TDataSet& d) { QueryAfterOpen(d); };
    OnShow = [this] { FormShow(); };
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField, const QVariantMap& Valores) {
    QStringList linhas{"SELECT * FROM (", SQL, ")", MarcaWhere, MarcaOrderBy};
    if (!OrderField.trimmed().isEmpty()) linhas << "ORDER BY " + QuotedName(OrderField.trimmed());
    AbreConsulta(linhas, Valores);
    OfereceBusca(Style, DefaultField, DefaultOperator);
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (EhRowId(ComboBox1->itemText(i))) ComboBox1->removeItem(i);
    B_Localiza->setVisible(Style == pgStyle::pgWordSearch);
    Tag = Style == pgStyle::pgWordSearch ? 1 : 0;
    return Escolhe(ResultField);
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag != 1) return DBGrid1->setFocus();
    Word_Search->setFocus();
    Word_Search->selectAll();
}

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet& DataSet) {
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        if (EhRowId(DataSet.Fields(i).FieldName())) DataSet.Fields(i).Visible = false;
    DBGrid1->ColumnsChanged();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); }

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    THourglass hourglass;
    Reabre([this] { MontaCondicao(); });
    EscolheUnica();
}
