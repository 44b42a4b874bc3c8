#include "frame/forms/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TPesquisaPorCampo(owner, {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"},
                        QStringLiteral("&Pesquisar")) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    B_Pesquisa = Named(new TSpeedButton(Panel1), "B_Pesquisa");
    B_Pesquisa->SetCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    Panel1->layout()->addWidget(B_Pesquisa);
    PopupMenu2->AttachTo(Panel1);

    DBGrid1 = GradeDeEscolha();
    OnShow = [this] { FormShow(); };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QVariantMap& Valores) {
    AbreConsulta({"SELECT * FROM (", SQL, ")", MarcaWhere, MarcaOrderBy}, Valores);
    OfereceBusca(Style, DefaultField, DefaultOperator);
    return Escolhe(ResultField);
}

void TF_PesquisaGlobal2::FormShow() {
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    THourglass hourglass;
    Reabre([this] { MontaCondicao(); });
}
