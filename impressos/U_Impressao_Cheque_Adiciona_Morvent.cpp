#include "impressos/U_Impressao_Cheque_Adiciona_Morvent.h"

#include "frame/U_RotinasBD.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"

#include <QGridLayout>

namespace {

void Consulta(TQuery& q, const QString& workCheque, const char* condicao) {
    q.SQL.Add("SELECT M.Documento, M.Nominal, M.Valor, M.Sequencial_Movimento_Bancario FROM TORVA_FIN.Movimento_Bancario M");
    q.SQL.Add(" WHERE M.Codigo_Especie_Movimento = 'CHE' AND M.Sequencial_Conta_Corrente = :conta");
    q.SQL.Add(QString::fromLatin1(condicao));
    q.SQL.Add(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM %1 W WHERE W.sequencial_movimento_bancario = "
                             "M.Sequencial_Movimento_Bancario AND W.imprime = 1)")
                  .arg(workCheque));
    q.SQL.Add(" ORDER BY M.documento");
}

}  // namespace

TF_Impressao_Cheque_Adiciona_Morvent::TF_Impressao_Cheque_Adiciona_Morvent(TF_Impressao_Cheque_Morvent& cheques, QWidget* owner)
    : TF_Single_Form(owner), cheques_(cheques) {
    setObjectName(QStringLiteral("F_Impressao_Cheque_Adiciona_Morvent"));
    SetCaption(QStringLiteral("Adicionar Cheques"));
    resize(520, 380);
    auto* grade = new QGridLayout(ClientArea);
    QuorvelRadioGroup1 =
        Named(new TDBRadioGroup(ClientArea, {QStringLiteral("Não Impressos"), QStringLiteral("Impressos")}, {"0", "1"}, 2),
              "QuorvelRadioGroup1");
    QuorvelDateTimeEdit1 = Named(new TMaskDateEdit(ClientArea), "QuorvelDateTimeEdit1");
    QuorvelDateTimeEdit2 = Named(new TMaskDateEdit(ClientArea), "QuorvelDateTimeEdit2");
    b_executa = Named(new TSpeedButton(ClientArea), "b_executa");
    b_executa->SetCaption(QStringLiteral("Executa"));
    b_executa->SetHint(QStringLiteral("Executa a consulta"));
    DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
    DBGrid1->Columns = {GridColumn("DOCUMENTO", QStringLiteral("Nº")), GridColumn("NOMINAL", QStringLiteral("Nominal")),
                        GridColumn("VALOR", QStringLiteral("Valor"))};
    DBGrid1->Columns[1].Stretch = true;
    grade->addWidget(QuorvelRadioGroup1, 0, 0);
    grade->addWidget(QuorvelDateTimeEdit1, 0, 1);
    grade->addWidget(QuorvelDateTimeEdit2, 0, 2);
    grade->addWidget(b_executa, 0, 3);
    grade->addWidget(DBGrid1, 1, 0, 1, 4);

    B_Sair->SetCaption(QStringLiteral("&OK"));
    B_Sair->SetHint(QString());
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    b_cancela = AddToolButton(ToolBar1, "b_cancela", QStringLiteral("&Cancela"), [this](QObject* s) { b_cancelaClick(s); });
    QuorvelRadioGroup1->OnClick = [this](QObject* s) { QuorvelRadioGroup1Click(s); };
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    DBGrid1->OnDblClick = [this](QObject* s) {
        if (B_Sair->isEnabled()) B_SairClick(s);
    };

    Consulta(Q_Nao_Impresso, cheques.WorkCheque(), "   AND M.Documento = '-'");
    Consulta(Q_Impresso, cheques.WorkCheque(), "   AND M.Documento <> '-' AND M.data BETWEEN :inicial AND :final");
    for (TQuery* q : {&Q_Nao_Impresso, &Q_Impresso})
        q->AfterOpen = [](TDataSet& d) { d.FieldByName("VALOR").DisplayFormat = QStringLiteral("###,###,##0.00"); };
    OnCreate = [this] { FormCreate(); };
}

TF_Impressao_Cheque_Adiciona_Morvent::~TF_Impressao_Cheque_Adiciona_Morvent() { delete DBGrid1; }

void TF_Impressao_Cheque_Adiciona_Morvent::FormCreate() {
    TF_Single_Form::FormCreate();
    QuorvelRadioGroup1->SetValue("0");
    QuorvelRadioGroup1Click(QuorvelRadioGroup1);
}

bool TF_Impressao_Cheque_Adiciona_Morvent::Impressos() const { return QuorvelRadioGroup1->Value() == u"1"; }

void TF_Impressao_Cheque_Adiciona_Morvent::QuorvelRadioGroup1Click(QObject*) {
    for (TMaskDateEdit* data : {QuorvelDateTimeEdit1, QuorvelDateTimeEdit2}) {
        data->setEnabled(Impressos());
        if (!Impressos()) data->Clear();
    }
}

void TF_Impressao_Cheque_Adiciona_Morvent::Reabre(TQuery& q) {
    q.Close();
    q.ParamByName("conta").SetAsInteger(cheques_.seq_conta);
    if (&q == &Q_Impresso) {
        q.ParamByName("inicial").SetAsDate(QuorvelDateTimeEdit1->Date());
        q.ParamByName("final").SetAsDate(QuorvelDateTimeEdit2->Date());
    }
    q.Open();
    DBGrid1->SetDataSet(&q);
}

void TF_Impressao_Cheque_Adiciona_Morvent::b_executaClick(QObject*) {
    DBGrid1->setFocus();
    if (!Impressos()) return Reabre(Q_Nao_Impresso);
    const char* erro = QuorvelDateTimeEdit1->IsEmpty() || QuorvelDateTimeEdit2->IsEmpty()
                           ? "Período inicial e/ou final não pode ficar em branco !"
                       : QuorvelDateTimeEdit2->Date() < QuorvelDateTimeEdit1->Date() ? "Período inicial não pode ser maior que o final !"
                                                                                      : nullptr;
    if (erro) {
        MessageDlg(QString::fromUtf8(erro), TMsgDlgType::mtError, mbOK);
        QuorvelDateTimeEdit1->setFocus();
        return;
    }
    Reabre(Q_Impresso);
}

void TF_Impressao_Cheque_Adiciona_Morvent::B_SairClick(QObject*) {
    TDataSet* lista = DBGrid1->DataSet();
    if (!lista || !lista->Active() || lista->IsEmpty()) return;
    const double movimento = lista->FieldByName("Sequencial_Movimento_Bancario").AsFloat();
    auto work = NovaQuery({QStringLiteral("SELECT imprime FROM %1 WHERE sequencial_movimento_bancario = :movimento")
                               .arg(cheques_.WorkCheque())});
    work->ParamByName("movimento").SetAsFloat(movimento);
    work->Open();
    if (!work->IsEmpty() && work->Fields(0).AsInteger() == 1) {
        MessageDlg(QStringLiteral("Este registro já existe !"), TMsgDlgType::mtError, mbOK);
        DBGrid1->setFocus();
        return;
    }
    auto grava = NovaQuery(work->IsEmpty() ? cheques_.InsereWorkCheque()
                                           : QStringList{QStringLiteral("UPDATE %1 SET imprime = 1").arg(cheques_.WorkCheque()),
                                                         " WHERE sequencial_movimento_bancario = :movimento"});
    grava->ParamByName("movimento").SetAsFloat(movimento);
    grava->ExecSQL();
    cheques_.MostraConta();
    for (TQuery* q : {&Q_Nao_Impresso, &Q_Impresso})
        if (q->Active()) Reabre(*q);
    DBGrid1->SetDataSet(lista);
}

void TF_Impressao_Cheque_Adiciona_Morvent::b_cancelaClick(QObject*) { Close(); }
