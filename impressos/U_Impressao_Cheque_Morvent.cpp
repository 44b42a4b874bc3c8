#include "impressos/U_Impressao_Cheque_Morvent.h"

#include "frame/DeploymentSettings.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "impressos/U_Arquivo_Impressao.h"
#include "impressos/U_Copia_Cheque.h"
#include "impressos/U_Impressao_Cheque_Adiciona_Morvent.h"
#include "impressos/U_Impressao_Cheque_Modifica_Morvent.h"
#include "impressos/U_Impressao_Cheque_Morvent_Numero.h"
#include "impressos/U_Leiaute_Cheque.h"
#include "impressos/U_Rel_Cheque_Emitido.h"
#include "impressos/U_Relatorio_Recibo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>

TF_Impressao_Cheque_Morvent* F_Impressao_Cheque_Morvent = nullptr;

namespace {

int Formularios = 0;  // gives every form's work table its own name

const char* const CamposWorkCheque =
    "documento, nominal, valor, imprime, recibo, sequencial_movimento_bancario, sequencial_conta_corrente, data";

// The work table's rows of the cheque movements the condition takes.
QStringList InsereCheques(const QString& workCheque, const QString& condicao) {
    return {QStringLiteral("INSERT INTO %1 (%2)").arg(workCheque, QLatin1String(CamposWorkCheque)),
            "SELECT documento, nominal, valor, 1, imprime_recibo, sequencial_movimento_bancario, sequencial_conta_corrente, data",
            "  FROM TORVA_FIN.MOVIMENTO_BANCARIO", condicao,
            " ORDER BY documento, nominal, sequencial_movimento_bancario"};
}

void Executa(const QStringList& linhas, const std::function<void(TQuery&)>& parametros = {}) {
    auto q = NovaQuery(linhas);
    if (parametros) parametros(*q);
    q->ExecSQL();
}

TNumEdit* NumeroInteiro(QWidget* parent, const char* nome) {
    auto* e = Named(new TNumEdit(parent), nome);
    e->SetDecimals(0);
    e->SetShowSeparator(false);
    return e;
}

TSpeedButton* BotaoPesquisa(QWidget* parent, const char* nome) {
    auto* b = Named(new TSpeedButton(parent), nome);
    b->SetCaption(QStringLiteral("..."));
    b->SetHint(QStringLiteral("Pesquisa Número das Contas"));
    return b;
}

// The word search's pick, its first column; null when cancelled.
QVariant Pesquisa(const QStringList& sql, const std::function<void(TQuery&)>& parametros = {}) {
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign(sql);
    if (parametros) parametros(*F_PesquisaGlobal->Query);
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    return F_PesquisaGlobal->Open();
}

bool Escolhido(const QVariant& v) { return v.isValid() && !v.isNull(); }

[[noreturn]] void RecusaNumeracao(const QString& mensagem) {
    MessageDlg(mensagem, TMsgDlgType::mtError, mbOK);
    Abort();
}

// Whether another cheque of the account holds the number already.
bool NumeroUsado(double conta, const QString& documento, double movimento) {
    auto q = NovaQuery({"SELECT 1 FROM TORVA_FIN.MOVIMENTO_BANCARIO",
                        " WHERE sequencial_conta_corrente = :conta AND codigo_especie_movimento = 'CHE' AND documento = :doc",
                        "   AND sequencial_movimento_bancario <> :movimento"});
    q->ParamByName("conta").SetAsFloat(conta);
    q->ParamByName("doc").SetAsString(documento);
    q->ParamByName("movimento").SetAsFloat(movimento);
    q->Open();
    return !q->IsEmpty();
}

// `nulas`, when the leaves were printed already, says which are void.
QString JaNumerado(const QString& nominal, const QString& nulas = {}) {
    return "O cheque de " + nominal + " já foi numerado em outra impressão: nenhum cheque foi numerado agora. " + nulas +
           "Feche a impressão de cheques e abra-a de novo para ver os cheques ainda a imprimir.";
}

// A cheque listed for a reprint that another run gave a new number since.
QString Renumerado(const QString& nominal, const QString& documento) {
    return "O cheque de " + nominal + " já foi numerado em outra impressão, com o número " + documento +
           ", depois de listado aqui: nenhum cheque foi numerado agora. Exclua-o da lista e, para reimprimi-lo, adicione-o de"
           " novo entre os impressos.";
}

QString NumeroDeOutro(const QString& documento, const QString& nulas = {}) {
    return "O número " + documento + " já foi dado a outro cheque desta conta: nenhum cheque foi numerado agora. " + nulas +
           "Informe outra numeração inicial.";
}

// The movement's number as the database holds it now; null when it is gone.
QVariant DocumentoDoMovimento(double movimento) {
    auto q = NovaQuery({"SELECT documento FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE sequencial_movimento_bancario = :movimento"});
    q->ParamByName("movimento").SetAsFloat(movimento);
    q->Open();
    return q->IsEmpty() ? QVariant() : QVariant(q->Fields(0).AsString());
}

TLabel* Rotulo(QWidget* parent, const QString& texto) {
    auto* l = new TLabel(parent);
    l->SetCaption(texto);
    return l;
}

}  // namespace

QString ParametrosIn(qsizetype n) {
    QStringList nomes;
    for (qsizetype i = 0; i < n; ++i) nomes << QStringLiteral(":in%1").arg(i);
    return n == 0 ? QStringLiteral("NULL") : nomes.join(QStringLiteral(", "));
}

void LigaParametrosIn(TQuery& q, const QList<double>& valores) {
    for (qsizetype i = 0; i < valores.size(); ++i) q.ParamByName(QStringLiteral("in%1").arg(i)).SetAsFloat(valores[i]);
}

TF_Impressao_Cheque_Morvent::TF_Impressao_Cheque_Morvent(QWidget* owner)
    : TF_Single_Form(owner), workCheque_(QStringLiteral("ORA$PTT_WORK_CHEQUE_%1").arg(++Formularios)) {
    setObjectName(QStringLiteral("F_Impressao_Cheque_Morvent"));
    SetCaption(QStringLiteral("Impressão dos Cheques"));
    resize(640, 480);

    auto* grade = new QGridLayout;
    QuorvelSpinEdit1 = NumeroInteiro(ClientArea, "QuorvelSpinEdit1");
    Edit1 = Named(new TEdit(ClientArea), "Edit1");
    QuorvelSpinEdit2 = NumeroInteiro(ClientArea, "QuorvelSpinEdit2");
    Edit2 = Named(new TEdit(ClientArea), "Edit2");
    Edit3 = Named(new TEdit(ClientArea), "Edit3");
    Edit4 = Named(new TEdit(ClientArea), "Edit4");
    for (TEdit* nome : {Edit2, Edit3, Edit4}) nome->setReadOnly(true);
    b_conta = BotaoPesquisa(ClientArea, "b_conta");
    SpeedButton3 = BotaoPesquisa(ClientArea, "SpeedButton3");
    SpeedButton4 = BotaoPesquisa(ClientArea, "SpeedButton4");
    b_executa = Named(new TSpeedButton(ClientArea), "b_executa");
    b_executa->SetCaption(QStringLiteral("Executa"));
    b_executa->SetHint(QStringLiteral("Executa a consulta"));
    grade->addWidget(Rotulo(ClientArea, QStringLiteral("Banco")), 0, 0);
    grade->addWidget(QuorvelSpinEdit1, 0, 1);
    grade->addWidget(b_conta, 0, 2);
    grade->addWidget(Edit2, 0, 3);
    grade->addWidget(Rotulo(ClientArea, QStringLiteral("Agência")), 1, 0);
    grade->addWidget(Edit1, 1, 1);
    grade->addWidget(SpeedButton3, 1, 2);
    grade->addWidget(Edit3, 1, 3);
    grade->addWidget(Rotulo(ClientArea, QStringLiteral("Conta")), 2, 0);
    grade->addWidget(QuorvelSpinEdit2, 2, 1);
    grade->addWidget(SpeedButton4, 2, 2);
    grade->addWidget(Edit4, 2, 3);
    grade->addWidget(b_executa, 2, 4);

    auto* numeracao = new QGroupBox(QStringLiteral("Numeração de Cheques"), ClientArea);
    auto* linhaNumeracao = new QHBoxLayout(numeracao);
    QuorvelSpinEdit3 = NumeroInteiro(numeracao, "QuorvelSpinEdit3");
    QuorvelSpinEdit4 = NumeroInteiro(numeracao, "QuorvelSpinEdit4");
    QuorvelSpinEdit4->SetValue(999999);
    linhaNumeracao->addWidget(Rotulo(numeracao, QStringLiteral("Inicial")));
    linhaNumeracao->addWidget(QuorvelSpinEdit3);
    linhaNumeracao->addWidget(Rotulo(numeracao, QStringLiteral("Final")));
    linhaNumeracao->addWidget(QuorvelSpinEdit4);
    grade->addWidget(numeracao, 3, 0, 1, 5);

    DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
    DBGrid1->Columns = {GridColumn("DOCUMENTO", QStringLiteral("Documento")), GridColumn("NOMINAL", QStringLiteral("Nominal")),
                        GridColumn("VALOR", QStringLiteral("Valor"))};
    DBGrid1->Columns[1].Stretch = true;
    DBGrid1->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grade->addWidget(DBGrid1, 4, 0, 1, 5);
    DBEdit1 = Named(new TDBEdit(ClientArea), "DBEdit1");
    DBEdit1->setReadOnly(true);
    grade->addWidget(Rotulo(ClientArea, QStringLiteral("Valor Total")), 5, 3, Qt::AlignRight);
    grade->addWidget(DBEdit1, 5, 4);
    auto* area = new QVBoxLayout(ClientArea);
    area->addLayout(grade);

    auto botao = [this](const char* nome, const char* legenda, const char* dica, TNotifyEvent clique) {
        TSpeedButton* b = AddToolButton(ToolBar1, nome, QString::fromUtf8(legenda), std::move(clique));
        if (*dica) b->SetHint(QString::fromUtf8(dica));
        return b;
    };
    b_adiciona = botao("b_adiciona", "&Adiciona", "Adiciona registros", [this](QObject* s) { b_adicionaClick(s); });
    b_modifica = botao("b_modifica", "&Modifica", "Modifica o registro corrente", [this](QObject* s) { b_modificaClick(s); });
    b_exclui = botao("b_exclui", "&Exclui", "Exclui o registro corrente", [this](QObject* s) { b_excluiClick(s); });
    B_Print = botao("B_Print", "&Cheque", "Imprime cheques", [this](QObject* s) { B_PrintClick(s); });
    b_verso = botao("b_verso", "&Verso", "", [this](QObject* s) { b_versoClick(s); });
    SpeedButton1 = botao("SpeedButton1", "Cóp&ia ", "Imprime cópia de cheque", [this](QObject* s) { SpeedButton1Click(s); });
    b_relacao = botao("b_relacao", "&Relação", "", [this](QObject* s) { b_relacaoClick(s); });
    SpeedButton2 = botao("SpeedButton2", "Reci&bo", "Imprime recibo", [this](QObject* s) { SpeedButton2Click(s); });
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    B_selecionar = AddToolButton(ToolBar1, "B_selecionar", QStringLiteral("Selecio&nar Todos"),
                                 [this](QObject* s) { B_selecionarClick(s); });
    resize(std::max(width(), ToolBar1->sizeHint().width()), height());  // every button's caption whole
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    b_conta->OnClick = [this](QObject* s) { b_contaClick(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    QuorvelSpinEdit1->OnExit = [this](QObject* s) { Guarded([&] { QuorvelSpinEdit1Exit(s); }); };
    Edit1->OnExit = [this](QObject* s) { Guarded([&] { Edit1Exit(s); }); };
    QuorvelSpinEdit2->OnExit = [this](QObject* s) { Guarded([&] { QuorvelSpinEdit2Exit(s); }); };

    TB_Banco.SQL.Add("SELECT * FROM TORVA_FIN.BANCO ORDER BY CODIGO_BANCO");
    TB_Work_Cheque.Name = QStringLiteral("TB_Work_Cheque");
    TB_Work_Cheque.SQL.Add(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(CamposWorkCheque), workCheque_));
    TB_Work_Cheque.SQL.Add("WHERE (imprime = 1) and (sequencial_conta_corrente = :conta)");
    TB_Work_Cheque.SQL.Add("ORDER BY DOCUMENTO");
    TB_Work_Cheque.FieldDefs = {{"DOCUMENTO", TFieldType::ftString, 10, false}, {"NOMINAL", TFieldType::ftString, 40, false},
                                {"VALOR", TFieldType::ftFloat, 0, false}};
    TB_Work_Cheque.AfterOpen = [](TDataSet& d) {
        d.FieldByName("DOCUMENTO").DisplayLabel = QStringLiteral("Nº");
        d.FieldByName("NOMINAL").DisplayLabel = QStringLiteral("Nominal");
        d.FieldByName("VALOR").DisplayLabel = QStringLiteral("Valor");
        d.FieldByName("VALOR").DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    TB_Work_Cheque.CachedUpdates = true;
    TB_Work_Cheque.AfterPost = [this](TDataSet&) { GravaWorkCheque(); };
    TB_Work_Cheque.AfterDelete = [this](TDataSet&) { GravaWorkCheque(); };
    TB_Work_Cheque.UpdateObject = &UpdateWorkCheque;
    UpdateWorkCheque.ModifySQL.Add(QStringLiteral("UPDATE %1 SET documento = :DOCUMENTO, nominal = :NOMINAL, imprime = :IMPRIME")
                                       .arg(workCheque_));
    UpdateWorkCheque.ModifySQL.Add("WHERE sequencial_movimento_bancario = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO");
    UpdateWorkCheque.DeleteSQL.Add(QStringLiteral("DELETE FROM %1 WHERE sequencial_movimento_bancario = "
                                                  ":OLD_SEQUENCIAL_MOVIMENTO_BANCARIO")
                                       .arg(workCheque_));
    Q_Total.SQL.Add(QStringLiteral("SELECT SUM(Valor) VALOR FROM %1 WHERE imprime = 1 AND sequencial_conta_corrente = :conta")
                        .arg(workCheque_));
    // A sum has no declared scale: the total is shown as its cheques are.
    Q_Total.FieldDefs.push_back({"VALOR", TFieldType::ftFloat, 0, false, {}, 15, 2});
    // The range is taken of the rows in the order the user sees them.
    Q_Cheque.SQL.Add("SELECT * FROM (");
    Q_Cheque.SQL.Add(QStringLiteral("  SELECT Documento, Nominal, DATA, Valor, Sequencial_Movimento_Bancario FROM %1").arg(workCheque_));
    Q_Cheque.SQL.Add("   WHERE imprime = 1 AND sequencial_conta_corrente = :conta");
    Q_Cheque.SQL.Add("   ORDER BY Documento, Nominal, Sequencial_Movimento_Bancario)");
    Q_Cheque.SQL.Add(" WHERE ROWNUM <= :qtde");
    Q_Update_Movimento.SQL.Add("UPDATE TORVA_FIN.Movimento_Bancario SET Documento = :doc, Nominal = :nome");
    Q_Update_Movimento.SQL.Add(" WHERE Sequencial_Movimento_Bancario = :sequencial AND Documento = :lido");
    Q_Impressao.SQL.Assign({
        "SELECT M.Codigo_Especie_Movimento, M.Data, RPAD(T.Numero_Titulo, 10) NUMERO_TITULO, T.Codigo_Fornecedor,",
        "       RPAD(TORVA_FIN.Descricao_Titulo(T.Sequencial_Titulo_Pagar), 40) Razao_Social, M.Nominal, P.Valor_Liquido,",
        "       B.Nome Nome_Banco, E.Codigo_Especie, M.Documento",
        "  FROM TORVA_FIN.Pagamento_Titulo P, TORVA_FIN.Titulo_Pagar T, TORVA_FIN.Especie_Titulo E,",
        "       TORVA_FIN.Movimento_Bancario M, TORVA_FIN.Banco B, TORVA_FIN.Agencia A, TORVA_FIN.Conta_Corrente C",
        " WHERE T.Sequencial_Titulo_Pagar = P.Sequencial_Titulo_Pagar",
        "   AND E.Sequencial_Especie_Titulo = T.Sequencial_Especie_Titulo",
        "   AND M.Sequencial_Movimento_Bancario = P.Sequencial_Movimento_Bancario",
        "   AND C.Sequencial_Conta_Corrente = M.Sequencial_Conta_Corrente",
        "   AND A.Sequencial_Agencia = C.Sequencial_Agencia AND B.Codigo_Banco = A.Codigo_Banco",
        "   AND M.Sequencial_Movimento_Bancario = :seq",
        "UNION ALL",
        "SELECT M.Codigo_Especie_Movimento, M.Data, ' -        ', 0, RPAD(G.Descricao, 38), M.Nominal, M.Valor,",
        "       B.Nome, '-', M.Documento",
        "  FROM TORVA_FIN.Movimento_Bancario M, TORVA_GER.Empenho G, TORVA_FIN.Banco B",
        " WHERE M.Sequencial_Movimento_Bancario = :seq AND M.Codigo_Especie_Movimento = 'CHE'",
        "   AND G.Codigo_Empenho = M.Codigo_Empenho AND B.Codigo_Banco = :codigo_banco",
        "   AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.Pagamento_Titulo P",
        "                    WHERE P.Sequencial_Movimento_Bancario = M.Sequencial_Movimento_Bancario)",
        " ORDER BY Documento"});
    Q_Parametros.SQL.Add("SELECT P.IMPRIMIR_VALOR_EXTENSO FROM TORVA_FIN.PARAMETROS P, TORVA_FIN.MOVIMENTO_BANCARIO M");
    Q_Parametros.SQL.Add(" WHERE P.CODIGO_EMPRESA = M.CODIGO_EMPRESA AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = :seq");
    Q_Impressao_Verso.SQL.Add("SELECT TRIM(T.NUMERO_TITULO) NUMERO_TITULO, TRIM(T.NUMERO_TITULO_BANCO) NUMERO_TITULO_BANCO,");
    Q_Impressao_Verso.SQL.Add("       TRIM(E.CODIGO_ESPECIE) CODIGO_ESPECIE");
    Q_Impressao_Verso.SQL.Add("  FROM TORVA_FIN.Pagamento_Titulo P, TORVA_FIN.Titulo_Pagar T, TORVA_FIN.Movimento_Bancario M,");
    Q_Impressao_Verso.SQL.Add("       TORVA_FIN.Especie_Titulo E");
    Q_Impressao_Verso.SQL.Add(" WHERE T.Sequencial_Titulo_Pagar = P.Sequencial_Titulo_Pagar");
    Q_Impressao_Verso.SQL.Add("   AND M.Sequencial_Movimento_Bancario = P.Sequencial_Movimento_Bancario");
    Q_Impressao_Verso.SQL.Add("   AND E.Sequencial_Especie_Titulo = T.Sequencial_Especie_Titulo");
    Q_Impressao_Verso.SQL.Add("   AND P.Sequencial_Movimento_Bancario = :seq");

    DBGrid1->SetDataSet(&TB_Work_Cheque);
    DBEdit1->SetField(&Q_Total, QStringLiteral("VALOR"));
    const TDeploymentSettings impressora = TDeploymentSettings::Load();
    RDprint1.Saida = std::make_shared<TImpressoraMatricial>(impressora.Printer, impressora.PrinterWaitTime());

    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
}

// The controls bound to the form's datasets go before the datasets do.
TF_Impressao_Cheque_Morvent::~TF_Impressao_Cheque_Morvent() {
    delete DBGrid1;
    delete DBEdit1;
    delete F_Modifica;
    if (F_Impressao_Cheque_Morvent == this) F_Impressao_Cheque_Morvent = nullptr;
}

void TF_Impressao_Cheque_Morvent::FormCreate() {
    TF_Single_Form::FormCreate();
    HabilitaAcoes();
    TB_Banco.Open();
    Executa({QStringLiteral("CREATE PRIVATE TEMPORARY TABLE %1 (").arg(workCheque_),
             "  documento VARCHAR2(10) NOT NULL, nominal VARCHAR2(40), valor NUMBER(12,2) NOT NULL, imprime NUMBER(1),",
             "  recibo NUMBER(1), sequencial_movimento_bancario NUMBER NOT NULL, sequencial_conta_corrente NUMBER NOT NULL,",
             "  DATA date)", "ON COMMIT PRESERVE DEFINITION"});
    Executa(InsereCheques(workCheque_, " WHERE codigo_especie_movimento = 'CHE' AND documento = '-'"
                                       "   AND sequencial_conta_corrente IN (SELECT sequencial_conta_corrente"
                                       " FROM TORVA_FIN.CONTA_CORRENTE WHERE " + DaEmpresaNaCaixa("codigo_empresa") + ")"),
            [](TQuery& q) { q.ParamByName(EmpresaNaCaixa).SetValue(EmpresaAtual()); });
    F_Modifica = CreateForm<TF_Impressao_Cheque_Modifica_Morvent>(this, &TB_Work_Cheque);
}

QStringList TF_Impressao_Cheque_Morvent::InsereWorkCheque() const {
    return InsereCheques(workCheque_, QStringLiteral(" WHERE sequencial_movimento_bancario = :movimento"));
}

QList<double> TF_Impressao_Cheque_Morvent::MovimentosSelecionados() {
    QList<double> movimentos;
    if (!TB_Work_Cheque.Active()) return movimentos;
    QList<int> linhas;
    for (const QModelIndex& i : DBGrid1->View()->selectionModel()->selectedRows()) linhas << i.row() + 1;
    std::sort(linhas.begin(), linhas.end());
    const TBookmark aqui = TB_Work_Cheque.GetBookmark();
    for (int linha : linhas) {
        TB_Work_Cheque.SetRecNo(linha);
        movimentos << TB_Work_Cheque.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat();
    }
    if (TB_Work_Cheque.BookmarkValid(aqui)) TB_Work_Cheque.GotoBookmark(aqui);
    return movimentos;
}

void TF_Impressao_Cheque_Morvent::FormDestroy() {
    TF_Single_Form::FormDestroy();
    TB_Work_Cheque.Close();
    Q_Total.Close();
    Q_Cheque.Close();
    // A form still open when the library is unloaded outlives its database;
    // the connection's temporary table goes with the connection then.
    const TDatabase* db = TDatabase::Find(QStringLiteral("Data_Base"));
    if (db && db->Connected()) Guarded([this] { Executa({QStringLiteral("DROP TABLE %1").arg(workCheque_)}); });
}

void TF_Impressao_Cheque_Morvent::HabilitaAcoes() {
    const bool temLinhas = TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty();
    for (TSpeedButton* b : {B_Print, SpeedButton1, b_modifica, b_exclui, SpeedButton2, b_verso, b_relacao, B_selecionar})
        b->setEnabled(temLinhas);
}

void TF_Impressao_Cheque_Morvent::MostraConta() {
    TB_Work_Cheque.Close();
    TB_Work_Cheque.ParamByName("conta").SetAsFloat(seq_conta);
    TB_Work_Cheque.Open();
    HabilitaAcoes();
    ReabreTotal();
}

void TF_Impressao_Cheque_Morvent::ReabreTotal() {
    Q_Total.Close();
    Q_Total.ParamByName("conta").SetAsFloat(seq_conta);
    Q_Total.Open();
}

void TF_Impressao_Cheque_Morvent::GravaWorkCheque() {
    TB_Work_Cheque.ApplyUpdates();
    TB_Work_Cheque.CommitUpdates();
}

void TF_Impressao_Cheque_Morvent::QuorvelSpinEdit1Exit(QObject*) {
    QuorvelSpinEdit3->SetValue(0);
    QuorvelSpinEdit4->SetValue(999999);
    if (QuorvelSpinEdit1->Value() == 0) return;
    auto banco = NovaQuery({"SELECT nome, codigo_banco, sequencial_conta_corrente FROM TORVA_FIN.Banco WHERE codigo_banco = :banco"});
    banco->ParamByName("banco").SetAsInteger(qint64(QuorvelSpinEdit1->Value()));
    banco->Open();
    if (banco->IsEmpty()) {
        MessageDlg(QStringLiteral("Banco Inexistente !"), TMsgDlgType::mtError, mbOK);
        QuorvelSpinEdit1->setFocus();
        return;
    }
    Edit2->SetText(banco->FieldByName("nome").AsString());
    Edit1->SetText(QString());
    QuorvelSpinEdit2->SetValue(0);
    // The bank's default account is proposed to its company only.
    auto conta = NovaQuery({"SELECT C.numero_conta, A.Codigo_Agencia FROM TORVA_FIN.Conta_Corrente C, TORVA_FIN.Agencia A",
                            " WHERE A.Sequencial_Agencia = C.Sequencial_Agencia AND C.Sequencial_Conta_Corrente = :conta",
                            "   AND " + DaEmpresaNaCaixa("C.Codigo_Empresa")});
    conta->ParamByName("conta").SetAsFloat(banco->FieldByName("sequencial_conta_corrente").AsFloat());
    conta->ParamByName(EmpresaNaCaixa).SetValue(EmpresaAtual());
    conta->Open();
    if (conta->IsEmpty()) return;
    Edit1->SetText(conta->FieldByName("Codigo_Agencia").AsString());
    Edit1Exit(Edit1);
    QuorvelSpinEdit2->SetValue(conta->FieldByName("numero_conta").AsFloat());
    QuorvelSpinEdit2Exit(QuorvelSpinEdit2);
}

void TF_Impressao_Cheque_Morvent::Edit1Exit(QObject*) {
    sequencialAgencia_ = 0;
    if (Edit1->Text().isEmpty()) return;
    auto agencia = NovaQuery({"SELECT Nome, sequencial_agencia FROM TORVA_FIN.Agencia WHERE Codigo_Banco = :bank AND Codigo_Agencia = :ag"});
    agencia->ParamByName("bank").SetAsInteger(qint64(QuorvelSpinEdit1->Value()));
    agencia->ParamByName("ag").SetAsString(Edit1->Text());
    agencia->Open();
    sequencialAgencia_ = std::int32_t(agencia->FieldByName("sequencial_agencia").AsInteger());
    if (agencia->IsEmpty()) {
        MessageDlg(QStringLiteral("Agência Inexistente !"), TMsgDlgType::mtError, mbOK);
        Edit1->setFocus();
        return;
    }
    Edit3->SetText(agencia->FieldByName("Nome").AsString());
}

void TF_Impressao_Cheque_Morvent::QuorvelSpinEdit2Exit(QObject*) {
    seq_conta = 0;
    if (QuorvelSpinEdit2->Value() == 0) return;
    // Another company's account is as unknown as one that does not exist.
    auto conta = NovaQuery({"SELECT nome, sequencial_conta_corrente FROM TORVA_FIN.Conta_Corrente",
                            " WHERE sequencial_agencia = :agencia AND numero_conta = :numero AND " +
                                DaEmpresaNaCaixa("codigo_empresa")});
    conta->ParamByName("agencia").SetAsInteger(sequencialAgencia_);
    conta->ParamByName(EmpresaNaCaixa).SetValue(EmpresaAtual());
    conta->ParamByName("numero").SetAsInteger(qint64(QuorvelSpinEdit2->Value()));
    conta->Open();
    if (conta->IsEmpty()) {
        MessageDlg(QStringLiteral("Conta Inexistente !"), TMsgDlgType::mtError, mbOK);
        QuorvelSpinEdit2->setFocus();
        return;
    }
    Edit4->SetText(conta->FieldByName("nome").AsString());
    seq_conta = std::int32_t(conta->FieldByName("sequencial_conta_corrente").AsInteger());
    if (QuorvelSpinEdit3->Value() != 0) return;
    // By value: "999" comes before "1000".
    auto maior = NovaQuery({"SELECT MAX(TO_NUMBER(documento)) DOCUMENTO FROM TORVA_FIN.MOVIMENTO_BANCARIO",
                            " WHERE sequencial_conta_corrente = :conta AND codigo_especie_movimento = 'CHE' AND documento <> '-'"});
    maior->ParamByName("conta").SetAsInteger(seq_conta);
    maior->Open();
    QuorvelSpinEdit3->SetValue(maior->Fields(0).AsFloat() + 1);
}

void TF_Impressao_Cheque_Morvent::b_contaClick(QObject*) {
    QuorvelSpinEdit1->setFocus();
    const QVariant banco = Pesquisa({"SELECT CODIGO_BANCO \"Código\", NOME \"Nome do Banco\" FROM TORVA_FIN.BANCO",
                                     " WHERE NOME LIKE :WordSearch"});
    if (!Escolhido(banco)) return;
    QuorvelSpinEdit1->SetValue(banco.toDouble());
    QuorvelSpinEdit1Exit(QuorvelSpinEdit1);
}

void TF_Impressao_Cheque_Morvent::SpeedButton3Click(QObject*) {
    Edit1->setFocus();
    const QVariant agencia =
        Pesquisa({"SELECT Codigo_Agencia \"Código\", Nome \"Nome\" FROM TORVA_FIN.Agencia",
                  " WHERE Codigo_Banco = :banco AND Nome LIKE :WordSearch", " ORDER BY Codigo_Agencia"},
                 [this](TQuery& q) { q.ParamByName("banco").SetAsInteger(qint64(QuorvelSpinEdit1->Value())); });
    if (!Escolhido(agencia)) return;
    Edit1->SetText(agencia.toString());
    Edit1Exit(Edit1);
}

void TF_Impressao_Cheque_Morvent::SpeedButton4Click(QObject*) {
    QuorvelSpinEdit2->setFocus();
    const QVariant conta = Pesquisa({"SELECT Numero_Conta \"Nro. da Conta\", Nome \"Nome\" FROM TORVA_FIN.Conta_Corrente",
                                     " WHERE Sequencial_Agencia = :agencia AND " + DaEmpresaNaCaixa("Codigo_Empresa"),
                                     "   AND Nome LIKE :WordSearch", " ORDER BY Numero_Conta"},
                                    [this](TQuery& q) {
                                        q.ParamByName("agencia").SetAsInteger(sequencialAgencia_);
                                        q.ParamByName(EmpresaNaCaixa).SetValue(EmpresaAtual());
                                    });
    if (!Escolhido(conta)) return;
    QuorvelSpinEdit2->SetValue(conta.toString().toLongLong());
    QuorvelSpinEdit2Exit(QuorvelSpinEdit2);
}

void TF_Impressao_Cheque_Morvent::b_executaClick(QObject*) {
    QuorvelSpinEdit2Exit(QuorvelSpinEdit2);
    MostraConta();
}

void TF_Impressao_Cheque_Morvent::b_adicionaClick(QObject*) {
    DBGrid1->setFocus();
    TFormPtr<TF_Impressao_Cheque_Adiciona_Morvent> adiciona(CreateForm<TF_Impressao_Cheque_Adiciona_Morvent>(*this, this));
    adiciona->ShowModal();
    adiciona.reset();
    MostraConta();
}

void TF_Impressao_Cheque_Morvent::b_modificaClick(QObject*) {
    DBGrid1->setFocus();
    if (TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty()) F_Modifica->AlteraRegistro(&TB_Work_Cheque);
    ReabreTotal();
}

void TF_Impressao_Cheque_Morvent::DBGrid1DblClick(QObject* Sender) {
    if (b_modifica->isEnabled()) b_modificaClick(Sender);
}

void TF_Impressao_Cheque_Morvent::b_excluiClick(QObject*) {
    DBGrid1->setFocus();
    if (MessageDlg(QStringLiteral("Deseja excluir o registro ?"), TMsgDlgType::mtConfirmation, mbYesNo) == mrYes &&
        TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty())
        TB_Work_Cheque.Delete();
    HabilitaAcoes();
    ReabreTotal();
}

bool TF_Impressao_Cheque_Morvent::Imprime(const char* pergunta) {
    return MessageDlg(QString::fromUtf8(pergunta), TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
}

void TF_Impressao_Cheque_Morvent::B_PrintClick(QObject*) {
    const double inicial = QuorvelSpinEdit3->Value(), final = QuorvelSpinEdit4->Value();
    numeroCheque_ = inicial;
    if (inicial == 0 || final == 0 || final < inicial) {
        MessageDlg(final != 0 && inicial != 0 ? QStringLiteral("Número inicial não pode ser maior que o final !")
                                              : QStringLiteral("Número inicial e/ou final não pode ser ZERO !"),
                   TMsgDlgType::mtError, mbOK);
        QuorvelSpinEdit3->setFocus();
        return;
    }
    const QList<double> numerados =
        Imprime("Deseja imprimir o(s) cheque(s) ?") ? Imprime_Cheque(B_Print) : QList<double>();
    clausula_in_movimento.clear();
    for (double movimento : numerados) {
        if (!clausula_in_movimento.isEmpty()) clausula_in_movimento += u',';
        clausula_in_movimento += FloatToStr(movimento);
    }
    MostraConta();
    if (Imprime("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?") && !TB_Work_Cheque.IsEmpty()) Impressao_Verso(b_verso);
    if (Imprime("Deseja imprimir a(s) cópia(s) de cheque(s) ?") && !TB_Work_Cheque.IsEmpty()) SpeedButton1Click(SpeedButton1);
    if (Imprime("Deseja imprimir a relação de cheques emitidos ?")) b_relacao->Click();
    for (double movimento : numerados)
        Executa({QStringLiteral("UPDATE %1").arg(workCheque_), "   SET IMPRIME = 0 ",
                 " WHERE sequencial_movimento_bancario = :movimento"},
                [&](TQuery& q) { q.ParamByName("movimento").SetAsFloat(movimento); });
    MostraConta();
}

void TF_Impressao_Cheque_Morvent::SpeedButton1Click(QObject*) {
    TFormPtr<TF_Impressao_Cheque_Morvent_Numero> numero(CreateForm<TF_Impressao_Cheque_Morvent_Numero>(this));
    if (numero->ShowModal() != mrOk) return;
    double copia = numero->QuorvelSpinEdit1->Value() - 1;
    MostraConta();
    TTextFile arquivo;
    const QString caminho = GravaArquivoImpressao(arquivo, QStringLiteral("Cheque.txt"), [&] {
        for (TB_Work_Cheque.First(); !TB_Work_Cheque.Eof(); TB_Work_Cheque.Next()) {
            Q_Impressao.Close();
            Q_Impressao.ParamByName("codigo_banco").SetAsInteger(qint64(QuorvelSpinEdit1->Value()));
            Q_Impressao.ParamByName("seq").SetAsFloat(TB_Work_Cheque.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
            Q_Impressao.Open();
            if (Q_Impressao.IsEmpty()) continue;
            copia += 1;
            const double valor = TB_Work_Cheque.FieldByName("VALOR").AsFloat();
            Extenso1.SetValue(valor);
            TCopiaCheque c{copia, Q_Impressao.FieldByName("Nome_Banco").AsString(), Edit1->Text(),
                           Q_Impressao.FieldByName("Data").AsDateTime(), Q_Impressao.FieldByName("Documento").AsString(), valor,
                           Extenso1.Text(), Q_Impressao.FieldByName("Nominal").AsString(), {}};
            for (; !Q_Impressao.Eof(); Q_Impressao.Next())
                c.titulos << TTituloCopia{Q_Impressao.FieldByName("Codigo_Especie").AsString(),
                                          Q_Impressao.FieldByName("NUMERO_TITULO").AsString(),
                                          Q_Impressao.FieldByName("Razao_Social").AsString(),
                                          Q_Impressao.FieldByName("Valor_Liquido").AsFloat()};
            for (const QString& linha : LinhasCopiaCheque(c)) arquivo.WriteLn(linha);
        }
    });
    EnviaArquivoImpressao(caminho);
}

void TF_Impressao_Cheque_Morvent::b_relacaoClick(QObject*) {
    clausula_in_movimento.clear();
    AbreCheques();
    QList<double> movimentos;
    for (Q_Cheque.First(); !Q_Cheque.Eof(); Q_Cheque.Next()) {
        movimentos << Q_Cheque.FieldByName("Sequencial_Movimento_Bancario").AsFloat();
        if (!clausula_in_movimento.isEmpty()) clausula_in_movimento += u',';
        clausula_in_movimento += FloatToStr(movimentos.back());
    }
    TF_Rel_Cheque_Emitido relacao;
    relacao.Seleciona(movimentos);
    relacao.Q_Relatorio.Open();
    relacao.Preview();
}

void TF_Impressao_Cheque_Morvent::SpeedButton2Click(QObject*) {
    if (DBGrid1->View()->selectionModel()->selectedRows().isEmpty()) {
        MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !"),
                   TMsgDlgType::mtInformation, mbOK);
        Abort();
    }
    TFormPtr<TF_Relatorio_Recibo> recibo(CreateForm<TF_Relatorio_Recibo>(this));
    recibo->ShowModal();
}

void TF_Impressao_Cheque_Morvent::b_versoClick(QObject*) {
    if (TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty()) Impressao_Verso(b_verso);
}

void TF_Impressao_Cheque_Morvent::B_selecionarClick(QObject*) { DBGrid1->View()->selectAll(); }

void TF_Impressao_Cheque_Morvent::PosicionaBanco() {
    TB_Banco.Locate("CODIGO_BANCO", {QVariant(qint64(QuorvelSpinEdit1->Value()))});
}

void TF_Impressao_Cheque_Morvent::AbreCheques() {
    Q_Cheque.Close();
    Q_Cheque.ParamByName("conta").SetAsFloat(seq_conta);
    Q_Cheque.ParamByName("qtde").SetAsFloat(QuorvelSpinEdit4->Value() - QuorvelSpinEdit3->Value() + 1);
    Q_Cheque.Open();
}

QList<double> TF_Impressao_Cheque_Morvent::Imprime_Cheque(QObject*) {
    ExigeSessaoSemTransacao(QStringLiteral("A impressão dos cheques"));
    numeroCheque_ = QuorvelSpinEdit3->Value();
    PosicionaBanco();
    AbreCheques();
    if (Q_Cheque.IsEmpty()) return {};
    const QMap<double, QString> lidos = ConfereNumeracao();
    const TGeometriaCheque g = TGeometriaCheque::DaLinha(TB_Banco);
    PreparaFolha(RDprint1, g, true);
    RDprint1.Abrir();
    const bool confirmado = RDprint1.Setup();
    PreparaFolha(RDprint1, g, true);
    if (!confirmado) {
        RDprint1.Fechar();
        return {};
    }
    QList<TChequeImpresso> impressos;
    try {
        impressos = ImprimeFaces(g, lidos);
        RDprint1.Fechar();
    } catch (const EInOutError& e) {
        throw EInOutError(QStringLiteral("Nenhum cheque foi numerado: %1").arg(e.Message()));
    }
    NumeraCheques(impressos);
    QList<double> movimentos;
    for (const TChequeImpresso& c : impressos) movimentos << c.movimento;
    return movimentos;
}

// The faces of Q_Cheque's rows, side by side and page after page, each
// with the running number it is to get.
QList<TF_Impressao_Cheque_Morvent::TChequeImpresso> TF_Impressao_Cheque_Morvent::ImprimeFaces(const TGeometriaCheque& g,
                                                                                          const QMap<double, QString>& lidos) {
    QList<TChequeImpresso> impressos;
    int k = 0;
    bool novaPagina = false;
    for (Q_Cheque.First(); !Q_Cheque.Eof(); Q_Cheque.Next()) {
        const double movimento = Q_Cheque.FieldByName("Sequencial_Movimento_Bancario").AsFloat();
        Q_Parametros.Close();
        Q_Parametros.ParamByName("seq").SetAsFloat(movimento);
        Q_Parametros.Open();
        if (novaPagina) RDprint1.Novapagina();
        const double valor = Q_Cheque.FieldByName("Valor").AsFloat();
        Extenso1.SetValue(valor);
        const QString nominal = Q_Cheque.FieldByName("Nominal").AsString();
        ImprimeFace(RDprint1, g, k,
                    {valor, Extenso1.Text(), Q_Parametros.FieldByName("IMPRIMIR_VALOR_EXTENSO").AsInteger() != 0, nominal,
                     BuscaValor(QStringLiteral("TORVA_FIS.EMPRESA"), QStringLiteral("CIDADE"), QStringLiteral("CODIGO_EMPRESA"),
                                {}, EmpresaAtual())
                         .toString(),
                     Q_Cheque.FieldByName("DATA").AsDateTime()});
        k += 1;
        novaPagina = k == g.quantidadeCheques;
        if (novaPagina) k = 0;
        impressos << TChequeImpresso{movimento, FloatToStr(numeroCheque_), nominal, lidos.value(movimento)};
        numeroCheque_ += 1;
    }
    return impressos;
}

// Before anything is printed, every cheque of the range still holding the
// number the list shows ("-", or the old one of a reprint) and none of its
// new numbers another cheque's of the account: another clerk may have
// printed some of them since the list was read. The numbers read are those
// the numbering requires still.
QMap<double, QString> TF_Impressao_Cheque_Morvent::ConfereNumeracao() {
    QMap<double, QString> lidos;
    double numero = QuorvelSpinEdit3->Value();
    for (Q_Cheque.First(); !Q_Cheque.Eof(); Q_Cheque.Next(), numero += 1) {
        const double movimento = Q_Cheque.FieldByName("Sequencial_Movimento_Bancario").AsFloat();
        const QVariant lido = DocumentoDoMovimento(movimento);
        const QString listado = Q_Cheque.FieldByName("Documento").AsString(), nominal = Q_Cheque.FieldByName("Nominal").AsString();
        if (lido.isValid() && lido.toString() != listado)
            RecusaNumeracao(listado == u"-" ? JaNumerado(nominal) : Renumerado(nominal, lido.toString()));
        if (NumeroUsado(seq_conta, FloatToStr(numero), movimento)) RecusaNumeracao(NumeroDeOutro(FloatToStr(numero)));
        lidos.insert(movimento, lido.toString());
    }
    return lidos;
}

// The leaves a run printed and may not number: they bear numbers no
// movement has, and are to be voided.
QString TF_Impressao_Cheque_Morvent::FolhasNulas(const QList<TChequeImpresso>& cheques) {
    QStringList folhas;
    for (const TChequeImpresso& c : cheques) folhas << c.documento + " (" + c.nominal + ")";
    const QString ultima = folhas.takeLast();
    return (folhas.isEmpty() ? QStringLiteral("A folha impressa agora não vale: inutilize a folha ")
                             : QStringLiteral("As folhas impressas agora não valem: inutilize as folhas ")) +
           (folhas.isEmpty() ? ultima : folhas.join(QStringLiteral(", ")) + " e " + ultima) + ". ";
}

// Only once the faces reached the printer: the movements and the work
// table get their numbers together, so neither has a number the other lacks.
// A movement is numbered only while it holds the number the run read
// before printing, and with a number no other cheque of the account holds:
// what another print run gave since leaves every cheque of this run
// unnumbered, and the clerk told which leaves printed are void. The
// account's row is locked first: another run numbering the account's
// cheques waits until this one ends, then reads the numbers it gave.
void TF_Impressao_Cheque_Morvent::NumeraCheques(const QList<TChequeImpresso>& cheques) {
    TDatabase& db = Q_Update_Movimento.Database();
    db.StartTransaction();
    try {
        TravaLinha(QStringLiteral("TORVA_FIN.CONTA_CORRENTE"), QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), seq_conta);
        for (const TChequeImpresso& c : cheques) {
            if (NumeroUsado(seq_conta, c.documento, c.movimento))
                RecusaNumeracao(NumeroDeOutro(c.documento, FolhasNulas(cheques)));
            Q_Update_Movimento.ParamByName("sequencial").SetAsFloat(c.movimento);
            Q_Update_Movimento.ParamByName("doc").SetAsString(c.documento);
            Q_Update_Movimento.ParamByName("nome").SetAsString(c.nominal);
            Q_Update_Movimento.ParamByName("lido").SetAsString(c.lido);
            Q_Update_Movimento.ExecSQL();
            if (Q_Update_Movimento.RowsAffected() != 1) RecusaNumeracao(JaNumerado(c.nominal, FolhasNulas(cheques)));
            Executa({QStringLiteral("UPDATE %1 SET DOCUMENTO = :doc").arg(workCheque_),
                     " WHERE sequencial_movimento_bancario = :movimento"},
                    [&](TQuery& q) {
                        q.ParamByName("doc").SetAsString(c.documento);
                        q.ParamByName("movimento").SetAsFloat(c.movimento);
                    });
        }
        db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        throw;
    }
}

void TF_Impressao_Cheque_Morvent::Impressao_Verso(QObject*) {
    PosicionaBanco();
    MostraConta();
    const TGeometriaCheque g = TGeometriaCheque::DaLinha(TB_Banco);
    PreparaFolha(RDprint1, g, false);
    RDprint1.Abrir();
    RDprint1.Setup();
    PreparaFolha(RDprint1, g, false);
    int i = 0;
    bool novaPagina = false;
    for (TB_Work_Cheque.First(); !TB_Work_Cheque.Eof(); TB_Work_Cheque.Next()) {
        Q_Impressao_Verso.Close();
        Q_Impressao_Verso.ParamByName("seq").SetAsFloat(TB_Work_Cheque.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
        Q_Impressao_Verso.Open();
        if (Q_Impressao_Verso.IsEmpty()) continue;
        QList<TTituloVerso> titulos;
        for (; !Q_Impressao_Verso.Eof(); Q_Impressao_Verso.Next())
            titulos << TTituloVerso{Q_Impressao_Verso.FieldByName("NUMERO_TITULO").AsString(),
                                    Q_Impressao_Verso.FieldByName("NUMERO_TITULO_BANCO").AsString(),
                                    Q_Impressao_Verso.FieldByName("CODIGO_ESPECIE").AsString()};
        if (novaPagina) RDprint1.Novapagina();
        ImprimeVerso(RDprint1, g, i, TextoVerso(titulos));
        novaPagina = g.quantidadeCheques == i + 1;
        i = novaPagina ? 0 : i + 1;
    }
    RDprint1.Fechar();
}
