#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo_Detalhe.h"

#include "frame/U_RotinasBD.h"
#include "identificacao_credito/CalculoBaixa.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

TF_Identificacao_Credito_Por_Titulo_Detalhe* F_Identificacao_Credito_Por_Titulo_Detalhe = nullptr;

TF_Identificacao_Credito_Por_Titulo_Detalhe::TF_Identificacao_Credito_Por_Titulo_Detalhe(QWidget* owner)
    : TF_Baixa_Credito(owner, {QStringLiteral("6747"), false, true, true}) {
    setObjectName(QStringLiteral("F_Identificacao_Credito_Por_Titulo_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Título"));
    resize(614, 373 + 40);
    MontaBloco({QStringLiteral("Título"), "NUMERO_TITULO", "DATA_VENCIMENTO", "DATA_BASE", ""});
    // This form's names of the family's controls.
    const std::pair<QWidget*, const char*> nomes[] = {
        {DBEdit1, "Edit1"},  {DBEdit6, "Edit2"},        {DBEdit7, "Edit3"},        {DBEdit11, "Edit4"},
        {DBEdit8, "Edit5"},  {DBEdit12, "Edit6"},       {DBEdit9, "Edit7"},        {DBEdit13, "Edit8"},
        {DBEdit10, "Edit9"}, {DBEdit14, "Edit10"},      {DBText6, "lblDescrCA1"}, {DBText7, "lblDescrCA2"},
        {DBText8, "lblDescrCD1"}, {DBText9, "lblDescrCD2"}, {Label2, "lblAcresDesc"}};
    for (const auto& [controle, nome] : nomes) controle->setObjectName(QString::fromLatin1(nome));
    DBEdit1->OnExit = [this](QObject*) { Edit1Exit(); };
    for (TLinhaBaixa& l : Linhas) {
        l.Valor->OnExit = [this, &l](QObject*) {
            Atualiza_Valor();
            l.Valor->setText(FormatFloat(QStringLiteral(",0.00"), Campo(l.CampoValor).AsFloat()));
        };
    }
    OnClose = [](TCloseAction&) {};
}

// The gross amount may not exceed what the title has open today.
void TF_Identificacao_Credito_Por_Titulo_Detalhe::Edit1Exit() {
    Atualiza_Valor();
    if (Centavos(Campo("VALOR_ABERTO_DIA").AsFloat()) >= Centavos(Campo("VALOR_BRUTO").AsFloat())) return;
    MessageDlg(BrutoAlemDoAberto, TMsgDlgType::mtError, mbOK);
    DBEdit1->setFocus();
    Abort();
}

// An account the company does not have, or none (0: the company has no
// default), is said so; the description and the key stay as they were.
void TF_Identificacao_Credito_Por_Titulo_Detalhe::ContaExit(int Linha) {
    if (!MainTable || !Editando()) return;
    const TLinhaBaixa& l = Linhas[Linha];
    TField& conta = Campo(l.CampoConta);
    if (conta.IsNull()) return;
    const QString nome = QString::fromUtf8(ContasDaBaixa[Linha].nome);
    if (conta.AsFloat() == 0) {
        conta.Clear();
        MessageDlg(QStringLiteral("A empresa não tem conta padrão para o %1: informe a conta.").arg(nome), TMsgDlgType::mtError, mbOK);
        return;
    }
    const QString daEmpresa = QStringLiteral(
                                  "codigo_empresa = %1 OR codigo_empresa IN (SELECT f.codigo_empresa FROM TORVA_FIS.FILIAL f "
                                  "WHERE f.codigo_empresa_filial = %1)")
                                  .arg(qint64(Empresa()));
    const QVariant chave = BuscaValor("TORVA_FIS.Conta_Contabil", "codigo_conta_contabil", "Conta", daEmpresa, conta.AsFloat());
    if (chave.isNull() || !chave.isValid()) {
        MessageDlg(QStringLiteral("A conta %1 do %2 não existe nesta empresa: informe outra.").arg(conta.AsString(), nome),
                   TMsgDlgType::mtError, mbOK);
        l.Conta->setFocus();
        Abort();
    }
    Campo(l.CampoDescricao)
        .SetAsString(BuscaValor("TORVA_FIS.Conta_Contabil", "Descricao", "Conta", daEmpresa, conta.AsFloat()).toString());
    Campo(QString::fromLatin1(ContasDaBaixa[Linha].chave)).SetAsFloat(chave.toDouble());
}

// Posted first: the accounts are checked before the figures go back.
void TF_Identificacao_Credito_Por_Titulo_Detalhe::B_GravaClick(QObject*) {
    ExecutaOnExit();
    VerificaValores();
    MainTable->Post();
    F_Identificacao_Credito_Por_Titulo->RecebeFiguras(*MainTable, true);
    Close();
}
