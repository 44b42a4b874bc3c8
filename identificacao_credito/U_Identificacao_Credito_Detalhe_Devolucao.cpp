#include "identificacao_credito/U_Identificacao_Credito_Detalhe_Devolucao.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "platform/core/Exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>

TF_Identificacao_Credito_Detalhe_Devolucao* F_Identificacao_Credito_Detalhe_Devolucao = nullptr;

namespace {

TSpeedButton* Pesquisa(QWidget* pai, const char* nome, TNotifyEvent clique) {
    auto* b = Named(new TSpeedButton(pai), nome);
    b->SetCaption(QStringLiteral("..."));
    b->setAutoRaise(true);
    b->OnClick = std::move(clique);
    return b;
}

TDBText* Texto(QWidget* pai, const char* nome, bool destaque = false) {
    auto* t = Named(new TDBText(pai), nome);
    t->setStyleSheet(destaque ? QStringLiteral("color: navy; font-weight: bold") : QStringLiteral("color: navy"));
    return t;
}

const char* const CamposConta[] = {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_BANCO", "NOME_BANCO", "CODIGO_AGENCIA", "NOME_AGENCIA",
                                   "NOME_CONTA"};

}  // namespace

TF_Identificacao_Credito_Detalhe_Devolucao::TF_Identificacao_Credito_Detalhe_Devolucao(QWidget* owner) : TF_DetailGrid2(owner) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Detalhe_Devolucao"));
    SetCaption(QStringLiteral("Detalhes Devolução Crédito"));
    resize(544, 291 + 40);
    QWidget* a = ClientArea;
    DBEdit3 = Named(new TDBEdit(a), "DBEdit3");
    b_Conta = Pesquisa(a, "b_Conta", [this](QObject* s) { b_ContaClick(s); });
    DBText3 = Texto(a, "DBText3", true);
    DBText4 = Texto(a, "DBText4");
    DBText5 = Texto(a, "DBText5");
    DBText6 = Texto(a, "DBText6");
    DBText7 = Texto(a, "DBText7");
    DBEdit5 = Named(new TDBEdit(a), "DBEdit5");
    b_historico = Pesquisa(a, "b_historico", [this](QObject* s) { b_historicoClick(s); });
    DBText1 = Texto(a, "DBText1");
    DBEdit6 = Named(new TDBEdit(a), "DBEdit6");
    b_especie = Pesquisa(a, "b_especie", [this](QObject* s) { b_especieClick(s); });
    DBEdit7 = Named(new TDBEdit(a), "DBEdit7");
    DBEdit2 = Named(new TDBEdit(a), "DBEdit2");
    connect(DBEdit2, &QLineEdit::textEdited, DBEdit2, [this](const QString& t) { DBEdit2->setText(t.toUpper()); });
    lbEmpenho = Named(NewLabel(QStringLiteral("Empenho"), a), "lbEmpenho");
    DBEdtEmpenho = Named(new TDBEdit(a), "DBEdtEmpenho");
    b_empenho = Pesquisa(a, "b_empenho", [this](QObject* s) { b_empenhoClick(s); });
    DBText2 = Texto(a, "DBText2");
    cxDBDateEdit1 = Named(new TDBDateTimeEdit(a), "cxDBDateEdit1");
    DBEdit1 = Named(new TDBEdit(a), "DBEdit1");
    DBEdit1->setAlignment(Qt::AlignRight);

    auto* grade = new QGridLayout(a);
    const auto linha = [&](int n, QWidget* legenda, std::initializer_list<QWidget*> controles) {
        grade->addWidget(legenda, n, 0, Qt::AlignRight);
        auto* caixa = new QHBoxLayout;
        for (QWidget* c : controles) caixa->addWidget(c);
        caixa->addStretch();
        grade->addLayout(caixa, n, 1);
    };
    linha(0, NewLabel(QStringLiteral("Conta")), {DBEdit3, b_Conta, DBText3});
    linha(1, NewLabel(QStringLiteral("Banco")), {DBText4, DBText5});
    linha(2, NewLabel(QStringLiteral("Agência")), {DBText6, DBText7});
    linha(3, NewLabel(QStringLiteral("Histórico")), {DBEdit5, b_historico, DBText1});
    linha(4, NewLabel(QStringLiteral("Espécie")), {DBEdit6, b_especie});
    linha(5, NewLabel(QStringLiteral("Documento")), {DBEdit7});
    linha(6, NewLabel(QStringLiteral("Nominal")), {DBEdit2});
    linha(7, lbEmpenho, {DBEdtEmpenho, b_empenho, DBText2});
    linha(8, NewLabel(QStringLiteral("Data")), {cxDBDateEdit1});
    linha(9, NewLabel(QStringLiteral("Valor")), {DBEdit1});
    grade->setRowStretch(10, 1);
    QWidget* ordem[] = {DBEdit3, DBEdit5, DBEdit6, DBEdit7, DBEdit2, DBEdtEmpenho, cxDBDateEdit1, DBEdit1};
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    DBEdit5->OnExit = [this](QObject* s) { DBEdit5Exit(s); };
    DBEdtEmpenho->OnExit = [this](QObject* s) { DBEdtEmpenhoExit(s); };
    F3Clicks(DBEdit3, b_Conta);
    F3Clicks(DBEdit5, b_historico);
    F3Clicks(DBEdit6, b_especie);
    F3Clicks(DBEdtEmpenho, b_empenho);
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
}

void TF_Identificacao_Credito_Detalhe_Devolucao::Liga(TQuery* Q) {
    const std::pair<QWidget*, const char*> ligacoes[] = {
        {DBEdit3, "NUMERO_CONTA"},     {DBText3, "NOME_CONTA"},  {DBText4, "CODIGO_BANCO"},     {DBText5, "NOME_BANCO"},
        {DBText6, "CODIGO_AGENCIA"},   {DBText7, "NOME_AGENCIA"}, {DBEdit5, "CODIGO_HISTORICO"}, {DBText1, "DESCRICAO_HISTORICO"},
        {DBEdit6, "CODIGO_ESPECIE_MOVIMENTO"}, {DBEdit7, "DOCUMENTO"}, {DBEdit2, "NOMINAL"},   {DBEdtEmpenho, "CODIGO_EMPENHO"},
        {DBText2, "DESCRICAO_EMPENHO"}, {cxDBDateEdit1, "DATA"}, {DBEdit1, "VALOR"}};
    for (const auto& [controle, campo] : ligacoes) {
        if (auto* e = dynamic_cast<TDBEdit*>(controle)) e->SetField(Q, campo);
        else if (auto* t = dynamic_cast<TDBText*>(controle)) t->SetField(Q, campo);
        else static_cast<TDBDateTimeEdit*>(controle)->SetField(Q, campo);
    }
}

bool TF_Identificacao_Credito_Detalhe_Devolucao::Editando() const {
    const TDataSetState s = MainTable->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

bool TF_Identificacao_Credito_Detalhe_Devolucao::PlanoUnificado() const {
    return F_Identificacao_Credito->plano_contas_unificado == 1;
}

void TF_Identificacao_Credito_Detalhe_Devolucao::FormShow() {
    Liga(MainTable);
    FirstTabField = DBEdit5;
    TF_DetailGrid2::FormShow();
    lbEmpenho->SetCaption(PlanoUnificado() ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

void TF_Identificacao_Credito_Detalhe_Devolucao::FormClose(TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Action);
    if (Action != TCloseAction::caNone) Liga(nullptr);
}

bool TF_Identificacao_Credito_Detalhe_Devolucao::Escolhe(const char* Campo_, const QStringList& Sql, int Resultado, bool Palavra) {
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign(Sql);
    if (F_PesquisaGlobal->Query->Params().FindParam("codigo_empresa"))
        F_PesquisaGlobal->Query->ParamByName("codigo_empresa")
            .SetAsFloat(F_Identificacao_Credito->Empresa());
    F_PesquisaGlobal->ResultField = Resultado;
    F_PesquisaGlobal->WordSearch = Palavra;
    const QVariant valor = F_PesquisaGlobal->Open();
    if (valor.isNull() || !valor.isValid()) return false;
    if (!Editando()) MainTable->Edit();
    Campo(Campo_).SetValue(valor);
    return true;
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_ContaClick(QObject*) {
    DBEdit3->setFocus();
    if (Escolhe("NUMERO_CONTA",
                {"select /*PRG # 6358*/ c.numero_conta \"Conta\", c.nome \"Nome\", a.nome \"Agência\"",
                 "  from TORVA_FIN.CONTA_CORRENTE c, TORVA_FIN.AGENCIA a", " where a.sequencial_agencia = c.sequencial_agencia",
                 "   and c.codigo_empresa = :codigo_empresa", "   and c.ativa = 'S'", "   and c.nome like :WordSearch"},
                1, true))
        DBEdit3Exit(b_Conta);
}

void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdit3Exit(QObject*) {
    if (!Editando()) return;
    const QString numero = Campo("NUMERO_CONTA").AsString().trimmed();
    if (numero.isEmpty()) {
        for (const char* c : CamposConta) Campo(c).Clear();
        Campo("NUMERO_CONTA").Clear();
        return;
    }
    auto q = NovaQuery({"SELECT /*PRG # 8204*/ C.sequencial_conta_corrente, C.numero_conta, C.nome nome_conta,",
                        "       B.codigo_banco, B.nome nome_banco, A.codigo_agencia, A.nome nome_agencia",
                        "  FROM TORVA_FIN.CONTA_CORRENTE C, TORVA_FIN.AGENCIA A, TORVA_FIN.BANCO B, TORVA_FIN.INDICE I",
                        " WHERE C.numero_conta = :numero_conta", "   AND C.codigo_empresa = :codigo_empresa",
                        "   AND C.ativa = 'S'", "   AND A.sequencial_agencia = C.sequencial_agencia",
                        "   AND B.codigo_banco = A.codigo_banco", "   AND I.codigo_indice = C.codigo_indice"});
    q->ParamByName("numero_conta").SetAsString(numero);
    q->ParamByName("codigo_empresa").SetAsFloat(F_Identificacao_Credito->Empresa());
    q->Open();
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), TMsgDlgType::mtError, mbOK);
        for (const char* c : CamposConta) Campo(c).Clear();
        DBEdit3->setFocus();
        Abort();
    }
    for (const char* c : CamposConta) Campo(c).SetValue(q->FieldByName(QString::fromLatin1(c)).Value());
    Campo("NUMERO_CONTA").SetAsFloat(q->FieldByName("NUMERO_CONTA").AsFloat());
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_historicoClick(QObject*) {
    DBEdit5->setFocus();
    if (Escolhe("CODIGO_HISTORICO",
                {"select /*PRG # 8204*/ h.descricao \"Descrição\", h.codigo_historico_bancario \"Código\",",
                 "       h.codigo_especie_movimento \"Espécie Movimento\"",
                 "  from TORVA_FIN.HISTORICO_BANCARIO h, TORVA_FIN.ESPECIE_MOVIMENTO m",
                 " where h.codigo_especie_movimento = m.codigo_especie_movimento",
                 "   and h.transferencia = 0 and h.gera_credito_indefinido = 0 and h.transferencia_automatica = 0",
                 "   and m.tipo = 'D'", "   and h.descricao like :WordSearch"},
                2, true))
        DBEdit5Exit(b_historico);
}

void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdit5Exit(QObject*) {
    if (!Editando()) return;
    auto q = NovaQuery({"SELECT /*PRG # 8204*/ descricao, codigo_especie_movimento FROM TORVA_FIN.HISTORICO_BANCARIO",
                        " WHERE codigo_historico_bancario = :codigo_historico"});
    q->ParamByName("codigo_historico").SetAsFloat(Campo("CODIGO_HISTORICO").AsFloat());
    q->Open();
    Campo("DESCRICAO_HISTORICO").SetValue(q->IsEmpty() ? QVariant() : q->Fields(0).Value());
    Campo("CODIGO_ESPECIE_MOVIMENTO").SetValue(q->IsEmpty() ? QVariant() : q->Fields(1).Value());
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_especieClick(QObject*) {
    DBEdit6->setFocus();
    Escolhe("CODIGO_ESPECIE_MOVIMENTO",
            {"select /*PRG # 8204*/ codigo_especie_movimento \"Espécie\", tipo \"Tipo\"", "  from TORVA_FIN.ESPECIE_MOVIMENTO",
             " where tipo = 'D'"},
            1, false);
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_empenhoClick(QObject*) {
    DBEdtEmpenho->setFocus();
    QStringList sql = {"select /*PRG # 8204*/ x.* from (",
                       "  select e.codigo_empenho \"Código\", e.descricao \"Descrição\" from TORVA_GER.EMPENHO e",
                       "   where e.descricao like :WordSearch and e.ativo = 1 and e.tipo_empenho_financeiro = 1) x"};
    if (PlanoUnificado())
        sql << ", TORVA_FIS.CONTA_CONTABIL cc" << " where x.\"Código\" = cc.conta"
            << "   and (cc.codigo_empresa = :codigo_empresa or cc.codigo_empresa in"
            << "        (select f.codigo_empresa from TORVA_FIS.FILIAL f where f.codigo_empresa_filial = :codigo_empresa))"
            << "   and TORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(cc.codigo_conta_contabil) = 0";
    if (Escolhe("CODIGO_EMPENHO", sql, 1, true)) DBEdtEmpenhoExit(b_empenho);
}

void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdtEmpenhoExit(QObject*) {
    if (!Editando()) return;
    auto q = NovaQuery({"SELECT /*PRG # 8204*/ ativo, tipo_empenho_financeiro, descricao FROM TORVA_GER.EMPENHO",
                        " WHERE codigo_empenho = :codigo_empenho"});
    q->ParamByName("codigo_empenho").SetAsFloat(Campo("CODIGO_EMPENHO").AsFloat());
    q->Open();
    Campo("DESCRICAO_EMPENHO").SetValue(q->IsEmpty() ? QVariant() : q->FieldByName("DESCRICAO").Value());
    if (q->IsEmpty()) return;
    const bool unificado = PlanoUnificado();
    const auto recusa = [&](const QString& mensagem) {
        MessageDlg(mensagem, TMsgDlgType::mtError, mbOK);
        DBEdtEmpenho->setFocus();
        Abort();
    };
    if (q->FieldByName("ATIVO").AsInteger() == 0)
        recusa(unificado ? QStringLiteral("Conta contábil desativada !!") : QStringLiteral("Empenho desativado !!"));
    if (q->FieldByName("TIPO_EMPENHO_FINANCEIRO").AsInteger() == 0)
        recusa(unificado ? QStringLiteral("Conta contábil não ativada para Financeiro !!")
                         : QStringLiteral("Empenho não ativado para Financeiro !!"));
}
