#include "frame/forms/DialogoPesquisa.h"

#include <QHBoxLayout>

TDialogoPesquisa::TDialogoPesquisa(QWidget* owner, const QString& legendaPesquisar) : TForm(owner) {
    SetCaption(QStringLiteral("Pesquisa "));
    resize(600, 400);
    BuildToolBar(this, QSize(70, 26));
    B_OK = AddToolButton(ToolBar1, "B_OK", QStringLiteral("&OK"), [this](QObject* s) { B_OKClick(s); });
    B_Cancela = AddToolButton(ToolBar1, "B_Cancela", QStringLiteral("&Cancela"), [this](QObject* s) { B_CancelaClick(s); });
    B_Tabela = AddToolButton(ToolBar1, "B_Tabela", QStringLiteral("&Tabela"), {});
    B_Tabela->hide();

    Panel1 = Named(new TPanel(ClientArea, palette().color(QPalette::Window)), "Panel1");
    new QHBoxLayout(Panel1);
    corpo_ = new QVBoxLayout(ClientArea);
    corpo_->setContentsMargins(0, 0, 0, 0);
    corpo_->addWidget(Panel1);

    Query = new TQuery(QStringLiteral("Data_Base"));
    Query->Name = QStringLiteral("Query");

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", legendaPesquisar, QKeySequence(Qt::Key_F3));
    Pesquisar1->OnClick = [this](QObject* s) { Pesquisar1Click(s); };
    OK1 = PopupMenu1->Add("OK1", QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    OK1->OnClick = [this](QObject* s) { OK1Click(s); };
    Cancela1 = PopupMenu1->Add("Cancela1", QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    Cancela1->OnClick = [this](QObject* s) { Cancela1Click(s); };
}

TDialogoPesquisa::~TDialogoPesquisa() {
    delete Query;
}

void TDialogoPesquisa::PoeGrade(TDataGrid* grade) {
    grade_ = grade;
    // A clerk picks a row by the texts it shows: none is cut.
    grade->FieldTextsWhole = true;
    grade->SetDataSet(Query);
    corpo_->addWidget(grade, 1);
}

void TDialogoPesquisa::Pesquisar1Click(QObject*) { Pesquisa(); }
void TDialogoPesquisa::OK1Click(QObject*) { B_OK->Click(); }
void TDialogoPesquisa::Cancela1Click(QObject*) { B_Cancela->Click(); }
void TDialogoPesquisa::B_OKClick(QObject*) { SetModalResult(mrOk); }
void TDialogoPesquisa::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }
