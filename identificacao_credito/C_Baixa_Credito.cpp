#include "identificacao_credito/C_Baixa_Credito.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const char* const PropriedadeCor = "Cor";

// A number edit: an amount or an account number.
TDBEdit* Valor(QWidget* pai, const char* nome) {
    auto* e = Named(new TDBEdit(pai), nome);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(100);
    return e;
}

TDBText* Descricao(QWidget* pai, const char* nome) {
    auto* t = Named(new TDBText(pai), nome);
    t->setStyleSheet(QStringLiteral("color: navy"));
    return t;
}

// The company's parameter flags, each with the edit and the search button it opens.
struct TFlag {
    const char* Coluna;
    TDBEdit* TLinhaBaixa::*Edit;
    bool Conta;
    int Linha;
};
const TFlag Flags[] = {
    {"REC_ACRESCIMO1_PERMITE_CONTA", &TLinhaBaixa::Conta, true, 0}, {"REC_ACRESCIMO2_PERMITE_CONTA", &TLinhaBaixa::Conta, true, 1},
    {"REC_ACRESCIMO1_PERMITE_VALOR", &TLinhaBaixa::Valor, false, 0}, {"REC_ACRESCIMO2_PERMITE_VALOR", &TLinhaBaixa::Valor, false, 1},
    {"REC_DESCONTO1_PERMITE_CONTA", &TLinhaBaixa::Conta, true, 2},  {"REC_DESCONTO2_PERMITE_CONTA", &TLinhaBaixa::Conta, true, 3},
    {"REC_DESCONTO1_PERMITE_VALOR", &TLinhaBaixa::Valor, false, 2},  {"REC_DESCONTO2_PERMITE_VALOR", &TLinhaBaixa::Valor, false, 3},
};

// The amounts and dates the form shows, in its own formats whatever query
// it is handed; what the amounts a settlement saves may hold.
void Formata(TDataSet& Q) {
    for (const char* campo : {"VALOR", "VALOR_ABERTO", "VALOR_ABERTO_DIA", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1",
                              "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
        if (TField* f = Q.FindField(campo)) f->DisplayFormat = QStringLiteral(",0.00");
    for (const char* campo : {"VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
        if (TField* f = Q.FindField(campo)) f->Amount = TAmount::MayBeZero;
    if (TField* f = Q.FindField("VALOR_BRUTO")) f->Amount = TAmount::NotZero;
    for (const char* campo : {"DATA_VENCIMENTO", "VENCIMENTO", "DATA_BASE", "DATA", "DATA_DIA"})
        if (TField* f = Q.FindField(campo)) f->DisplayFormat = QStringLiteral("dd/mm/yyyy");
}

const char* const FaltaConta[] = {"Falta Conta Acréscimo 1 !", "Falta Conta Acréscimo 2 !", "Falta Conta Desconto 1 !",
                                  "Falta Conta Desconto 2 !"};

}  // namespace

const TContaBaixa ContasDaBaixa[4] = {{"CONTA_CA1", "CONTA_ACRESCIMO1", "DESCRICAO_CONTA_CA1", "acréscimo 1"},
                                   {"CONTA_CA2", "CONTA_ACRESCIMO2", "DESCRICAO_CONTA_CA2", "acréscimo 2"},
                                   {"CONTA_CD1", "CONTA_DESCONTO1", "DESCRICAO_CONTA_CD1", "desconto 1"},
                                   {"CONTA_CD2", "CONTA_DESCONTO2", "DESCRICAO_CONTA_CD2", "desconto 2"}};

void VerificaContasDaBaixa(TDataSet& Baixa, TQuery& Consulta, double Empresa, TRecusasDeConta Recusas) {
    const auto recusa = [](const TContaBaixa& c, const char* motivo) {
        MessageDlg(QStringLiteral("A conta %1 %2").arg(QString::fromUtf8(c.nome), QString::fromUtf8(motivo)), TMsgDlgType::mtError,
                   mbOK);
        Abort();
    };
    for (const TContaBaixa& c : ContasDaBaixa) {
        const QString numero = Baixa.FieldByName(c.numero).AsString().trimmed();
        TField& chave = Baixa.FieldByName(c.chave);
        if (numero.isEmpty() || numero == u"0") {
            chave.Clear();
            continue;
        }
        Consulta.Close();
        Consulta.ParamByName("numero_conta").SetAsString(numero);
        Consulta.ParamByName("codigo_empresa").SetAsFloat(Empresa);
        Consulta.Open();
        if (Recusas.Inexistente && Consulta.IsEmpty()) recusa(c, "não existe nesta empresa !");
        if (Consulta.FieldByName("POSSUI_FILHOS").AsInteger() > 0) recusa(c, "não é do último nível !");
        if (Recusas.Inativa && Consulta.FieldByName("ATIVA").AsInteger() == 0) recusa(c, "não está ativa !");
        chave.SetAsFloat(Consulta.FieldByName("CODIGO_CONTA_CONTABIL").AsFloat());
    }
}

void Pinta(QWidget* Controle, TCor Cor) {
    Controle->setProperty(PropriedadeCor, int(Cor));
    const QPalette padrao = QApplication::palette();
    QPalette p = Controle->palette();
    const QPalette::ColorRole papel = Cor == TCor::clWindow ? QPalette::Base : Cor == TCor::clBtnFace ? QPalette::Button : QPalette::Window;
    p.setColor(QPalette::Base, padrao.color(papel));
    Controle->setPalette(p);
}

TCor CorDe(const QWidget* Controle) { return TCor(Controle->property(PropriedadeCor).toInt()); }

double LiquidoDoBruto(double Bruto, double Acrescimo1, double Acrescimo2, double Desconto1, double Desconto2) {
    return double((long double)Bruto + Acrescimo1 + Acrescimo2 - Desconto1 - Desconto2);
}

double BrutoDoLiquido(double Liquido, double Acrescimo1, double Acrescimo2, double Desconto1, double Desconto2) {
    return double((long double)Liquido - Acrescimo1 - Acrescimo2 + Desconto1 + Desconto2);
}

TF_Baixa_Credito::TF_Baixa_Credito(QWidget* owner, const TMembro& membro) : TF_DetailGrid2(owner), Membro(membro) {
    B_Novo->setVisible(false);
    B_Novo->setEnabled(false);
    Novo1->setVisible(false);
    Novo1->setEnabled(false);

    auto* bloco = new QWidget(ClientArea);
    Bloco = new QGridLayout(bloco);
    Label1 = Named(new TLabel(ClientArea), "Label1");
    Label1->SetCaption(QStringLiteral("Acr/Desc Sugerido"));
    Label2 = Named(new TLabel(ClientArea), "Label2");
    Label2->SetCaption(QStringLiteral("0,00"));
    Label2->setAlignment(Qt::AlignRight);
    Radio_Bruto = Named(new TRadioButton(ClientArea), "Radio_Bruto");
    Radio_Bruto->setText(QStringLiteral("&Bruto"));
    Radio_Bruto->SetChecked(true);
    Radio_Liquido = Named(new TRadioButton(ClientArea), "Radio_Liquido");
    Radio_Liquido->setText(QStringLiteral("&Líquido"));
    for (TRadioButton* r : {Radio_Bruto, Radio_Liquido})
        connect(r, &QRadioButton::clicked, this, [this, r] { Guarded([&] { Verifica_Opcao(r); }); });
    DBEdit1 = Valor(ClientArea, "DBEdit1");
    DBEdit6 = Valor(ClientArea, "DBEdit6");
    DBEdit7 = Valor(ClientArea, "DBEdit7");
    DBEdit8 = Valor(ClientArea, "DBEdit8");
    DBEdit9 = Valor(ClientArea, "DBEdit9");
    DBEdit10 = Valor(ClientArea, "DBEdit10");
    DBEdit11 = Valor(ClientArea, "DBEdit11");
    DBEdit12 = Valor(ClientArea, "DBEdit12");
    DBEdit13 = Valor(ClientArea, "DBEdit13");
    DBEdit14 = Valor(ClientArea, "DBEdit14");
    const char* botoes[] = {"b_ca1", "b_ca2", "b_cd1", "b_cd2"};
    TSpeedButton** ponteiros[] = {&b_ca1, &b_ca2, &b_cd1, &b_cd2};
    for (int i = 0; i < 4; ++i) {
        *ponteiros[i] = Named(new TSpeedButton(ClientArea), botoes[i]);
        (*ponteiros[i])->SetCaption(QStringLiteral("..."));
        (*ponteiros[i])->setAutoRaise(true);
        (*ponteiros[i])->OnClick = [this, i](QObject*) { ContaClick(i); };
    }
    DBText6 = Descricao(ClientArea, "DBText6");
    DBText7 = Descricao(ClientArea, "DBText7");
    DBText8 = Descricao(ClientArea, "DBText8");
    DBText9 = Descricao(ClientArea, "DBText9");
    Linhas = {TLinhaBaixa{DBEdit7, DBEdit11, b_ca1, DBText6, "ACRESCIMO1", "CONTA_CA1", "DESCRICAO_CONTA_CA1", &v_conta_acrescimo1},
              TLinhaBaixa{DBEdit8, DBEdit12, b_ca2, DBText7, "ACRESCIMO2", "CONTA_CA2", "DESCRICAO_CONTA_CA2", &v_conta_acrescimo2},
              TLinhaBaixa{DBEdit9, DBEdit13, b_cd1, DBText8, "DESCONTO1", "CONTA_CD1", "DESCRICAO_CONTA_CD1", &v_conta_desconto1},
              TLinhaBaixa{DBEdit10, DBEdit14, b_cd2, DBText9, "DESCONTO2", "CONTA_CD2", "DESCRICAO_CONTA_CD2", &v_conta_desconto2}};

    auto* valores = new QGridLayout;
    valores->addWidget(Label1, 0, 1, Qt::AlignRight);
    valores->addWidget(Label2, 0, 2);
    valores->addWidget(Radio_Bruto, 1, 1);
    valores->addWidget(DBEdit1, 1, 2);
    valores->addWidget(Radio_Liquido, 2, 1);
    valores->addWidget(DBEdit6, 2, 2);
    for (int i = 0; i < 4; ++i) {
        const TLinhaBaixa& l = Linhas[i];
        valores->addWidget(NewLabel(QStringLiteral("%1 %2").arg(i < 2 ? QStringLiteral("Acréscimo") : QStringLiteral("Desconto")).arg(i % 2 + 1)),
                           3 + i, 1, Qt::AlignRight);
        valores->addWidget(l.Valor, 3 + i, 2);
        auto* conta = new QHBoxLayout;
        conta->addWidget(l.Conta);
        conta->addWidget(l.Botao);
        conta->addWidget(l.Descricao, 1);
        valores->addLayout(conta, 3 + i, 3);
        l.Conta->OnExit = [this, i](QObject*) { ContaExit(i); };
        l.Valor->OnExit = [this](QObject*) { Atualiza_Valor(); };
        F3Clicks(l.Conta, l.Botao);
    }
    valores->setColumnStretch(3, 1);
    DBEdit1->OnExit = [this](QObject*) { Atualiza_Valor(); };
    DBEdit6->OnExit = [this](QObject*) {
        Atualiza_Valor();
        if (Membro.SugestaoNaSaidaLiquido) Sugestao();
    };
    auto* layout = new QVBoxLayout(ClientArea);
    layout->addWidget(bloco);
    layout->addLayout(valores);
    layout->addStretch();

    // The tab order follows the rows as they read: each choice before its amount.
    QWidget* ordem[] = {Radio_Bruto, DBEdit1, Radio_Liquido, DBEdit6, DBEdit7, DBEdit11, DBEdit8,
                        DBEdit12,    DBEdit9, DBEdit13,      DBEdit10, DBEdit14};
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnShow = [this] { FormShow(); };
}

TLabel* TF_Baixa_Credito::Legenda(int Linha, int Coluna, const QString& Texto) {
    TLabel* l = NewLabel(Texto);
    Bloco->addWidget(l, Linha, Coluna);
    return l;
}

TDBText* TF_Baixa_Credito::Texto(int Linha, int Coluna, const char* Nome, const QString& CampoTexto, int Colunas) {
    auto* t = Named(new TDBText(Bloco->parentWidget()), Nome);
    t->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    Bloco->addWidget(t, Linha, Coluna, 1, Colunas);
    textosBloco_.emplace_back(t, CampoTexto);
    return t;
}

void TF_Baixa_Credito::MontaBloco(const TBloco& b) {
    int linha = 0;
    Legenda(linha, 0, b.Rotulo);
    Texto(linha, 1, "DBText1", "CODIGO_ESPECIE");
    Legenda(linha, 2, QStringLiteral("-"));
    Texto(linha++, 3, "DBText2", b.CampoNumero);
    if (*b.CampoCliente) {
        Legenda(linha, 0, QStringLiteral("Cliente"));
        Texto(linha++, 1, "DBText3", b.CampoCliente, 5);
    }
    Legenda(linha, 0, QStringLiteral("Vencimento"));
    Texto(linha++, 1, "DBText4", b.CampoVencimento);
    Legenda(linha, 0, QStringLiteral("Valor"));
    Texto(linha++, 1, "DBText5", "VALOR");
    Legenda(linha, 0, QStringLiteral("Valor em Aberto"));
    Texto(linha, 1, "DBText10", "VALOR_ABERTO");
    Legenda(linha, 2, QStringLiteral("em"));
    Texto(linha++, 3, "DBText11", b.CampoDataBase);
    Texto(linha, 1, "DBText12", "VALOR_ABERTO_DIA");
    Legenda(linha, 2, QStringLiteral("em"));
    Texto(linha, 3, "DBText14", "DATA_DIA");
    Bloco->setColumnStretch(3, 1);
}

void TF_Baixa_Credito::Liga(TQuery* Q) {
    if (Q && Q->Active()) Formata(*Q);
    DBEdit1->SetField(Q, "VALOR_BRUTO");
    DBEdit6->SetField(Q, "VALOR_LIQUIDO");
    for (TLinhaBaixa& l : Linhas) {
        l.Valor->SetField(Q, l.CampoValor);
        l.Conta->SetField(Q, l.CampoConta);
        l.Descricao->SetField(Q, l.CampoDescricao);
    }
    for (const auto& [texto, campo] : textosBloco_) texto->SetField(Q, campo);
}

void TF_Baixa_Credito::AbreBaixa(const std::function<void()>& Abre) {
    const auto solta = qScopeGuard([this] { Liga(nullptr); });
    Abre();
}

void TF_Baixa_Credito::NovaBaixa(TQuery& Q) {
    LiberaValores(true);
    Tag = 0;
    AbreBaixa([&] { NovoRegistro(Q); });
}

void TF_Baixa_Credito::ModificaBaixa(TQuery& Q) {
    LiberaValores(false);
    Tag = 1;
    AbreBaixa([&] { AlteraRegistro(Q); });
}

void TF_Baixa_Credito::EditaBaixa(TQuery& Q) {
    LiberaValores(true);
    Tag = 0;
    AbreBaixa([&] { AlteraRegistro(Q); });
}

void TF_Baixa_Credito::GravaSemMostrar(TQuery& Q, TOnCommit Passo) {
    Tag = 1;
    MainTable = &Q;
    ComPasso(std::move(Passo), [&] {
        // Bound, so that the checks read the row's accounts in their edits.
        AbreBaixa([&] {
            Liga(&Q);
            B_GravaClick(nullptr);
        });
    });
}

void TF_Baixa_Credito::ExcluiBaixa(TQuery& Q) {
    ComPasso({}, [&] { ExcluiRegistro(Q); });
}

void TF_Baixa_Credito::ComPasso(TOnCommit Passo, const std::function<void()>& Operacao) {
    OnCommit = ComAoGravar(std::move(Passo));
    const auto esvazia = qScopeGuard([this] { OnCommit = [](bool) {}; });
    Operacao();
}

TOnCommit TF_Baixa_Credito::ComAoGravar(TOnCommit Passo) {
    return [this, passo = std::move(Passo)](bool Exclusao) {
        if (passo) passo(Exclusao);
        if (AoGravar) AoGravar();
    };
}

void TF_Baixa_Credito::LiberaValores(bool Liberar) {
    for (TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10}) {
        e->setReadOnly(!Liberar);
        Pinta(e, Liberar ? TCor::clWindow : TCor::clBtnFace);
    }
}

bool TF_Baixa_Credito::Editando() const {
    const TDataSetState s = MainTable->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

double TF_Baixa_Credito::Empresa() const {
    return F_Identificacao_Credito->Empresa();
}

void TF_Baixa_Credito::FormShow() {
    Liga(MainTable);
    OnCommit = ComAoGravar(PassoCommit());
    Verifica_Opcao();
    DBEdit6->setEnabled(true);
    FirstTabField = Radio_Bruto->Checked() ? DBEdit1 : DBEdit6;
    TF_DetailGrid2::FormShow();
    B_Novo->setEnabled(false);
    if (Tag == 0) {
        const bool bruto = Radio_Bruto->Checked();
        DBEdit6->setEnabled(!bruto);
        Pinta(DBEdit6, bruto ? TCor::clBtnFace : TCor::clWindow);
        DBEdit1->setEnabled(bruto);
        Pinta(DBEdit1, bruto ? TCor::clWindow : TCor::clBtnFace);
    }
    AplicaParametros();
    AoMostrar();
}

void TF_Baixa_Credito::Verifica_Opcao(QObject*) {
    const bool bruto = Radio_Bruto->Checked();
    DBEdit1->setEnabled(bruto);
    DBEdit6->setEnabled(!bruto);
    if (bruto) {
        if (Tag == 0) Pinta(DBEdit1, TCor::clWindow);
        Pinta(DBEdit6, TCor::clMenu);
    } else {
        Pinta(DBEdit1, TCor::clMenu);
        if (Tag == 0) Pinta(DBEdit6, TCor::clWindow);
    }
    Label1->setVisible(!bruto);
    Label2->setVisible(!bruto);
    Sugestao();
}

void TF_Baixa_Credito::Sugestao() {
    if (!MainTable || !MainTable->Active()) return;
    const double aberto = Campo("VALOR_ABERTO").AsFloat();
    const double liquido = Campo("VALOR_LIQUIDO").AsFloat();
    QString rotulo, valor;
    if (aberto > 0 && aberto < liquido) {
        rotulo = QStringLiteral("Acréscimo Sugerido");
        valor = FormatFloat("##,###,##0.00", liquido - aberto);
    } else if (aberto > 0 && aberto > liquido) {
        rotulo = QStringLiteral("Desconto Sugerido");
        valor = FormatFloat("##,###,##0.00", aberto - liquido);
    }
    Label1->SetCaption(rotulo);
    Label2->SetCaption(valor);
}

void TF_Baixa_Credito::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active()) return;
    if (Membro.RecalculaSempre || Editando()) {
        const auto v = [this](const char* campo) { return Campo(QString::fromLatin1(campo)).AsFloat(); };
        if (Radio_Bruto->Checked())
            Campo("VALOR_LIQUIDO").SetAsFloat(LiquidoDoBruto(v("VALOR_BRUTO"), v("ACRESCIMO1"), v("ACRESCIMO2"), v("DESCONTO1"), v("DESCONTO2")));
        else
            Campo("VALOR_BRUTO").SetAsFloat(BrutoDoLiquido(v("VALOR_LIQUIDO"), v("ACRESCIMO1"), v("ACRESCIMO2"), v("DESCONTO1"), v("DESCONTO2")));
    }
    for (TLinhaBaixa& l : Linhas) SugereConta(l);
}

void TF_Baixa_Credito::SugereConta(TLinhaBaixa& Linha) {
    TField& conta = Campo(Linha.CampoConta);
    TField& descricao = Campo(Linha.CampoDescricao);
    if (Campo(Linha.CampoValor).AsFloat() == 0) {
        if (!conta.IsNull()) conta.Clear();
        if (!descricao.IsNull()) descricao.Clear();
    } else if (conta.IsNull()) {
        conta.SetAsFloat(*Linha.ContaPadrao);
        ContaExit(int(&Linha - Linhas.data()));
    }
}

void TF_Baixa_Credito::AplicaParametros() {
    QStringList colunas;
    for (const TFlag& f : Flags) colunas << QStringLiteral("P.") + QLatin1String(f.Coluna);
    auto q = NovaQuery({"SELECT /*PRG # " + Membro.Programa + "*/ " + colunas.join(", ") + ",",
                        "       ca1.conta conta_acrescimo1, ca2.conta conta_acrescimo2, cd1.conta conta_desconto1, cd2.conta conta_desconto2",
                        "  FROM TORVA_FIN.PARAMETROS P, TORVA_FIS.CONTA_CONTABIL ca1, TORVA_FIS.CONTA_CONTABIL ca2,",
                        "       TORVA_FIS.CONTA_CONTABIL cd1, TORVA_FIS.CONTA_CONTABIL cd2",
                        " WHERE P.codigo_empresa = :empresa",
                        "   AND P.rec_acrescimo1 = ca1.codigo_conta_contabil(+)",
                        "   AND P.rec_acrescimo2 = ca2.codigo_conta_contabil(+)",
                        "   AND P.rec_desconto1 = cd1.codigo_conta_contabil(+)",
                        "   AND P.rec_desconto2 = cd2.codigo_conta_contabil(+)"});
    q->ParamByName("empresa").SetAsFloat(Empresa());
    q->Open();
    const bool vazio = q->IsEmpty();
    const auto valor = [&](const QString& coluna) { return vazio ? 0.0 : q->FieldByName(coluna).AsFloat(); };
    v_conta_acrescimo1 = valor("conta_acrescimo1");
    v_conta_acrescimo2 = valor("conta_acrescimo2");
    v_conta_desconto1 = valor("conta_desconto1");
    v_conta_desconto2 = valor("conta_desconto2");
    for (const TFlag& f : Flags) {
        const TLinhaBaixa& l = Linhas[f.Linha];
        TDBEdit* edit = l.*f.Edit;
        const bool permite = valor(QLatin1String(f.Coluna)) == 1;
        if (permite && Tag != 0) continue;
        edit->setEnabled(permite);
        Pinta(edit, permite ? TCor::clWindow : TCor::clBtnFace);
        if (f.Conta) l.Botao->setEnabled(permite);
    }
}

void TF_Baixa_Credito::ContaClick(int Linha) {
    TLinhaBaixa& l = Linhas[Linha];
    l.Conta->setFocus();
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.Assign(
        {"SELECT /*PRG # " + Membro.Programa + "*/ Descricao \"Descrição\", Conta \"Conta Contábil\"",
         "  FROM TORVA_FIS.CONTA_CONTABIL",
         " WHERE Descricao like :wordsearch",
         "   AND (codigo_empresa = :empresa",
         "        OR codigo_empresa IN (SELECT f.codigo_empresa FROM TORVA_FIS.FILIAL f WHERE f.codigo_empresa_filial = :empresa))",
         "   AND TORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(codigo_conta_contabil) = 0"});
    if (Membro.SomenteContasAtivas) F_PesquisaGlobal->Query->SQL.Add("   AND ativa = 1");
    F_PesquisaGlobal->Query->ParamByName("empresa").SetAsFloat(Empresa());
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant conta = F_PesquisaGlobal->Open();
    if (!conta.isNull() && conta.isValid()) EscolheConta(Linha, conta);
}

void TF_Baixa_Credito::EscolheConta(int Linha, const QVariant& Conta) {
    if (!Editando()) MainTable->Edit();
    Campo(Linhas[Linha].CampoConta).SetValue(Conta);
    ContaExit(Linha);
}

void TF_Baixa_Credito::ContaExit(int Linha) {
    if (!MainTable || !Editando()) return;
    const TLinhaBaixa& l = Linhas[Linha];
    const QString daEmpresa = QStringLiteral(
                                  "codigo_empresa = %1 OR codigo_empresa IN (SELECT f.codigo_empresa FROM TORVA_FIS.FILIAL f "
                                  "WHERE f.codigo_empresa_filial = %1)")
                                  .arg(qint64(Empresa()));
    Campo(l.CampoDescricao)
        .SetValue(BuscaValor("TORVA_FIS.Conta_Contabil", "Descricao", "Conta", daEmpresa, Campo(l.CampoConta).AsFloat()));
}

void TF_Baixa_Credito::VerificaFaltaConta() {
    for (size_t i = 0; i < Linhas.size(); ++i) {
        const TLinhaBaixa& l = Linhas[i];
        if (Campo(l.CampoValor).AsFloat() > 0 && l.Conta->Text().isEmpty()) {
            MessageDlg(QString::fromUtf8(FaltaConta[i]), TMsgDlgType::mtError, mbOK);
            Abort();
        }
    }
}

void TF_Baixa_Credito::VerificaValores() {
    if (Tag != 0) return;  // a change writes only the accounts; a quick settlement's figures are the system's
    Atualiza_Valor();
    TF_DetailGrid2::VerificaValores();
}

void TF_Baixa_Credito::B_GravaClick(QObject* Sender) { TF_DetailGrid2::B_GravaClick(Sender); }

void TF_Baixa_Credito::B_SairClick(QObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TF_DetailGrid2::B_SairClick(Sender);
}
