#include "identificacao_credito/U_Rel_Identificacao_credito.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/U_Preview.h"
#include "frame/forms/U_Relatorio_Default.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "platform/report/ReportColumns.h"

#include <QHBoxLayout>
#include <span>
#include <vector>

namespace {

int Mm(double mm) { return int(mm * 96 / 25.4 + 0.5); }

const QString MascaraCredito = QStringLiteral("#,0.00;(#,0.00)");
const QString MascaraDetalhe = QStringLiteral("#,0.00;-#,0.00");

// A column placed in millimetres; an amount's mask aligns it right and
// sums it in the totals.
TQRColumn Coluna(const char* titulo, const char* campo, double left, double width, const QString& mascara = {}) {
    return {titulo, campo, Mm(left), Mm(width),
            mascara.isEmpty() ? TAlignment::taLeftJustify : TAlignment::taRightJustify, mascara};
}

// Every heading, origin, date and state whole, a gap between any two
// columns: the history has the rest. "Data Identificação" reaches over the
// free left of "Valor", whose figures stand at its right.
const TQRColumn ColunasCredito[] = {
    Coluna("Origem", "DESCRICAO_ORIGEM", 0.3, 19.5),
    Coluna("Conta", "NUMERO_CONTA", 21.3, 12),
    Coluna("Data", "DATA", 34.8, 17.2),
    Coluna("Histórico", "DESCRICAO_HISTORICO", 53.5, 38.5),
    Coluna("Documento", "DOCUMENTO", 93.5, 19),
    Coluna("Data Identificação", "DATA_IDENTIFICACAO", 114, 18),
    Coluna("Valor", "VALOR", 133.5, 20.6, MascaraCredito),
    Coluna("Pendente", "VL_PENDENTE", 155.6, 18.3, MascaraCredito),
    Coluna("Situação", "SITUACAO", 175.4, 21.9),
};

// A settlement's columns: its key and number, then the seven that titles
// and cheques share; the money columns as wide as their headings.
std::vector<TQRColumn> ColunasLiquidacao(TQRColumn chave, TQRColumn numero) {
    return {chave,
            numero,
            Coluna("Esp.", "CODIGO_ESPECIE", 39, 9),
            Coluna("Cliente", "RAZAO_SOCIAL_CLIENTE", 48.5, 42),
            Coluna("Usuário Criação", "USUARIO_CRIACAO", 91, 37),
            Coluna("Valor Bruto", "VALOR_BRUTO", 128.5, 17, MascaraDetalhe),
            Coluna("Acrésc.", "ACRESCIMOS", 146, 15, MascaraDetalhe),
            Coluna("Desc.", "DESCONTOS", 161.5, 15, MascaraDetalhe),
            Coluna("Valor Líquido", "VALOR_LIQUIDO", 177, 20.4, MascaraDetalhe)};
}

const std::vector<TQRColumn> ColunasTitulo = ColunasLiquidacao(Coluna("Chave", "SEQUENCIAL_TITULO_RECEBER", 10, 12),
                                                               Coluna("Título", "NUMERO_TITULO", 22.5, 16));
const std::vector<TQRColumn> ColunasCheque = ColunasLiquidacao(Coluna("Chave", "SEQUENCIAL_CHEQUE_PRE", 10, 12),
                                                               Coluna("Cheque", "NUMERO_CHEQUE", 22.5, 16));
const TQRColumn ColunasDevolucao[] = {
    Coluna("Data", "DATA", 10, 18),
    Coluna("Conta", "NUMERO_CONTA", 29, 18),
    Coluna("Espécie", "CODIGO_ESPECIE_MOVIMENTO", 48, 14),
    Coluna("Documento", "DOCUMENTO", 63, 20),
    Coluna("Histórico", "DESCRICAO_HISTORICO", 84, 80),
    Coluna("Valor", "VALOR", 165, 32.5, MascaraDetalhe),
};

QFont Arial(int size, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// How the columns print here: a line high in the band's font, over the
// band's colour.
template <typename T>
T* NaFonte(T* p, const QFont& fonte) {
    p->Height = int(LineHeight(fonte) + 1);
    p->Font = fonte;
    p->Transparent = true;
    return p;
}

// A heading over texts takes its own width from the column's left; over
// figures it stands at the column's right.
void Titulos(TQRBand& banda, std::span<const TQRColumn> colunas, int top, const QFont& fonte) {
    for (const TQRColumn& c : colunas)
        NaFonte(AddColumnHeading(banda, c, top, c.Mask.isEmpty() ? TQRHeadingFit::Text : TQRHeadingFit::Column), fonte);
}

// A text longer than its column wraps in it and the line grows, so that it
// never runs into the column beside it.
void Campos(TQRBand& banda, std::span<const TQRColumn> colunas, TDataSet& dados, const QFont& fonte) {
    banda.Height = int(LineHeight(fonte) + 2);
    for (const TQRColumn& c : colunas) NaFonte(AddColumnField(banda, c, &dados, 1), fonte)->AutoStretch = c.Mask.isEmpty();
}

// A rule, the caption and the sums of the money columns.
void Totais(TQRBand& banda, std::span<const TQRColumn> colunas, TDataSet& dados, const QString& legenda,
            const QFont& fonte) {
    LinhaHorizontal(banda, QString(), 0)->Width = banda.Width();
    banda.Height = int(LineHeight(fonte) + 4);
    QFont negrito = fonte;
    negrito.setBold(true);
    NaFonte(AddInColumn<TQRLabel>(banda, colunas[0], 3), negrito)->Caption = legenda;
    for (const TQRColumn& c : colunas)
        if (!c.Mask.isEmpty()) NaFonte(AddColumnSum(banda, c, &dados, 3), negrito);
}

TQRSubReport* SubRelatorio(TQRBand& banda, const QString& nome, const QString& legenda, std::span<const TQRColumn> colunas,
                           TDataSet& dados) {
    TQRSubReport* s = banda.AddSubReport(nome);
    s->DataSet = &dados;
    const QFont legendaFonte = Arial(8, true, true), titulo = Arial(7, true, true), linha = Arial(7, false, true);
    TQRBand* caption = s->AddBand(TQRBandType::rbTitle, nome + "Title");
    caption->Height = int(LineHeight(legendaFonte) + 2);
    auto* l = NaBanda<TQRLabel>(*caption, QString(), colunas[0].Left, 1);
    l->Caption = legenda;
    l->Font = legendaFonte;
    TQRBand* cabecalho = s->AddBand(TQRBandType::rbColumnHeader, nome + "Header");
    Titulos(*cabecalho, colunas, 0, titulo);
    cabecalho->Height = int(LineHeight(titulo) + 3);
    auto* regra = LinhaHorizontal(*cabecalho, QString(), cabecalho->Height - 2);
    regra->Left = colunas[0].Left;
    regra->Width = banda.Width() - regra->Left;
    Campos(*s->AddBand(TQRBandType::rbDetail, nome + "Detail"), colunas, dados, linha);
    Totais(*s->AddBand(TQRBandType::rbSummary, nome + "Summary"), colunas, dados, QStringLiteral("Total:"), linha);
    return s;
}

// The page as both reports have it; the header band's height is the report's.
TQRBand* Pagina(TQuickRep& r, const QString& titulo, double alturaCabecalho, TQRImage*& logo, TQRLabel* (&valores)[5],
                TQRLabel*& usuario) {
    r.Page.TopMargin = r.Page.LeftMargin = r.Page.RightMargin = 6.35;
    r.Page.BottomMargin = 19.05;
    r.PrintIfEmpty = true;
    r.ReportTitle = titulo;
    r.Font = Arial(8);
    TQRBand* cabecalho = r.AddBand(TQRBandType::rbPageHeader, QStringLiteral("ppHeaderBand"));
    cabecalho->Height = Mm(alturaCabecalho);
    logo = ImagemLogotipo(*cabecalho);
    logo->Left = 0;
    logo->Top = 0;
    logo->Width = Mm(40.7);
    logo->Height = Mm(14.3);
    logo->Proportional = true;
    auto* t = NaBanda<TQRLabel>(*cabecalho, QString(), 0, 2);
    t->Caption = titulo;
    t->Font = Arial(14, true);
    t->AlignToBand = true;
    t->Alignment = TAlignment::taRightJustify;
    LinhaHorizontal(*cabecalho, QString(), Mm(15))->Width = cabecalho->Width();
    const char* legendas[] = {"Empresa", "Conta", "Banco", "Agência", "Periodo"};
    for (int i = 0; i < 5; ++i) {
        const int top = Mm(16.5) + i * 17;
        auto* legenda = NaBanda<TQRLabel>(*cabecalho, QString(), 0, top);
        legenda->Caption = QString::fromUtf8(legendas[i]);
        legenda->Font = Arial(8, true);
        valores[i] = NaBanda<TQRLabel>(*cabecalho, QString(), Mm(17), top);
    }

    TQRBand* rodape = r.AddBand(TQRBandType::rbPageFooter, QStringLiteral("ppFooterBand"));
    rodape->Height = 24;
    rodape->Font = Arial(9);
    LinhaHorizontal(*rodape, QString(), 2)->Width = rodape->Width();
    NaBanda<TQRLabel>(*rodape, QString(), 0, 6)->Caption = QStringLiteral("Torva - Sistemas Corporativos - RB");
    usuario = NaBanda<TQRLabel>(*rodape, QString(), Mm(75), 6);
    NaBanda<TQRLabel>(*rodape, QString(), Mm(130), 6)->Caption = QStringLiteral("Emissão:");
    NaBanda<TQRSysData>(*rodape, QString(), Mm(147), 6)->Data = TQRSysDataType::qrsDate;
    NaBanda<TQRLabel>(*rodape, QString(), Mm(176), 6)->Caption = QStringLiteral("Pag.:");
    auto* pagina = NaBanda<TQRSysData>(*rodape, QString(), 0, 6);
    pagina->Data = TQRSysDataType::qrsPageNumber;
    pagina->AlignToBand = true;
    pagina->Alignment = TAlignment::taRightJustify;
    return cabecalho;
}

// The bold headings of the credit line.
void TitulosCredito(TQRBand& banda, int top) { Titulos(banda, ColunasCredito, top, Arial(8, true)); }

const QStringList SqlTitulos = {
    "SELECT /*PRG # 6358*/ t.sequencial_titulo_receber, t.numero_titulo, e.codigo_especie, cli.razao_social razao_social_cliente,",
    "       (r.usuario||' - '||to_char(r.data_criacao,'dd/mm/yyyy hh24:mi:ss')) usuario_criacao, r.valor_bruto, r.valor_liquido,",
    "       (NVL(r.desconto1,0) + NVL(r.desconto2,0)) descontos, (NVL(r.acrescimo1,0) + NVL(r.acrescimo2,0)) acrescimos",
    "  FROM TORVA_FIN.RECEBIMENTO_TITULO r, TORVA_FIN.TITULO_RECEBER t, TORVA_FIN.ESPECIE_TITULO e, TORVA_FIN.CLIENTE cli",
    " WHERE r.sequencial_movimento_bancario = :sequencial_movimento_bancario",
    "   AND EXISTS (SELECT 1 FROM TORVA_FIN.CREDITO_IDENTIFICADO ci WHERE ci.id_recebimento_titulo = r.id_recebimento_titulo)",
    "   AND t.sequencial_titulo_receber = r.sequencial_titulo_receber",
    "   AND e.sequencial_especie_titulo = t.sequencial_especie_titulo",
    "   AND cli.codigo_cliente = t.codigo_cliente"};

const QStringList SqlCheques = {
    "SELECT /*PRG # 6358*/ p.sequencial_cheque_pre, p.numero_cheque, e.codigo_especie, cli.razao_social razao_social_cliente,",
    "       (m.usuario||' - '||to_char(m.data_criacao,'dd/mm/yyyy hh24:mi:ss')) usuario_criacao, m.valor_bruto, m.valor_liquido,",
    "       (NVL(m.desconto1,0) + NVL(m.desconto2,0)) descontos, (NVL(m.acrescimo1,0) + NVL(m.acrescimo2,0)) acrescimos",
    "  FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE m, TORVA_FIN.CHEQUE_PRE p, TORVA_FIN.ESPECIE_TITULO e, TORVA_FIN.CLIENTE cli",
    " WHERE m.sequencial_movimento_bancario = :sequencial_movimento_bancario",
    "   AND p.sequencial_cheque_pre = m.sequencial_cheque_pre",
    "   AND e.sequencial_especie_titulo = p.sequencial_especie_titulo",
    "   AND cli.codigo_cliente = p.codigo_cliente"};

const QStringList SqlDevolucoes = {
    "SELECT /*PRG # 6359*/ C.*, M.*, H.DESCRICAO DESCRICAO_HISTORICO, E.DESCRICAO DESCRICAO_EMPENHO, CC.NUMERO_CONTA",
    "  FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C, TORVA_FIN.MOVIMENTO_BANCARIO M, TORVA_FIN.HISTORICO_BANCARIO H,",
    "       TORVA_GER.EMPENHO E, TORVA_FIN.CONTA_CORRENTE CC",
    " WHERE C.ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO",
    "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO",
    "   AND H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO",
    "   AND E.CODIGO_EMPENHO(+) = M.CODIGO_EMPENHO",
    "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = M.SEQUENCIAL_CONTA_CORRENTE",
    " ORDER BY M.DATA, M.CODIGO_ESPECIE_MOVIMENTO"};

}  // namespace

TRelatorios_Identificacao_Credito::TRelatorios_Identificacao_Credito(TF_Identificacao_Credito& lista) : lista_(lista) {
    Q_Rel_Titulo.SQL.Assign(SqlTitulos);
    Q_Rel_Cheque.SQL.Assign(SqlCheques);
    Q_Rel_Devolucao.SQL.Assign(SqlDevolucoes);
    TDataSet& creditos = *lista.DataSource1;

    ppReport1.Name = QStringLiteral("ppReport1");
    Pagina(ppReport1, QStringLiteral("Identificação de Créditos - Analítico"), 43.4, ppImage2, valores1_, ppNomeUsuario1);
    ppReport1.DataSet = &creditos;
    ppReport1.BeforePrint = [this](TQuickRep&, bool&) { ppReport1BeforePrint(); };
    TQRGroup* grupo = ppReport1.AddGroup(QStringLiteral("ppGroupHeaderBand1"));
    grupo->Expression = QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO");
    grupo->KeepTogether = true;
    grupo->Height = int(LineHeight(Arial(8, true)) + 6);
    TitulosCredito(*grupo, 4);
    ppDetailBand3 = ppReport1.AddBand(TQRBandType::rbDetail, QStringLiteral("ppDetailBand3"));
    Campos(*ppDetailBand3, ColunasCredito, creditos, Arial(8));
    ppDetailBand3->BeforePrint = [this](TQRBand&, bool&) { ppDetailBand3BeforePrint(); };
    ppSubReport1 = SubRelatorio(*ppDetailBand3, QStringLiteral("ppSubReport1"), QStringLiteral("Títulos"), ColunasTitulo, Q_Rel_Titulo);
    ppSubReport2 = SubRelatorio(*ppDetailBand3, QStringLiteral("ppSubReport2"), QStringLiteral("Cheques"), ColunasCheque, Q_Rel_Cheque);
    ppSubReport3 = SubRelatorio(*ppDetailBand3, QStringLiteral("ppSubReport3"), QStringLiteral("Devoluções Créditos"),
                                ColunasDevolucao, Q_Rel_Devolucao);
    Totais(*ppReport1.AddBand(TQRBandType::rbSummary, QStringLiteral("ppSummaryBand1")), ColunasCredito, creditos,
           QStringLiteral("Total"), Arial(8));

    ppReport2.Name = QStringLiteral("ppReport2");
    TQRBand* cabecalho = Pagina(ppReport2, QStringLiteral("Identificação de Créditos - Sintético"), 48.4, ppImage1,
                                valores2_, ppNomeUsuario2);
    ppReport2.DataSet = &creditos;
    ppReport2.BeforePrint = [this](TQuickRep&, bool&) { ppReport2BeforePrint(); };
    LinhaHorizontal(*cabecalho, QString(), Mm(41))->Width = cabecalho->Width();
    TitulosCredito(*cabecalho, Mm(42.3));
    LinhaHorizontal(*cabecalho, QString(), Mm(47))->Width = cabecalho->Width();
    Campos(*ppReport2.AddBand(TQRBandType::rbDetail, QStringLiteral("ppDetailBand1")), ColunasCredito, creditos,
           Arial(8));
    Totais(*ppReport2.AddBand(TQRBandType::rbSummary, QStringLiteral("ppSummaryBand2")), ColunasCredito, creditos,
           QStringLiteral("Total"), Arial(8));
}

void TRelatorios_Identificacao_Credito::Cabecalho(TQRImage& logo, TQRLabel* (&valores)[5], TQRLabel& usuario) {
    auto juntos = [](const QString& a, const QString& b, const char* entre = " - ") { return a + QString::fromUtf8(entre) + b; };
    // What the company box shows: the company the list was read for.
    valores[0]->Caption = lista_.DBLookupComboBox1->currentText();
    valores[1]->Caption = juntos(lista_.Edit2->Text(), lista_.Label14->Caption());
    valores[2]->Caption = juntos(lista_.Label3->Caption(), lista_.Label11->Caption());
    valores[3]->Caption = juntos(lista_.Label4->Caption(), lista_.Label12->Caption());
    valores[4]->Caption = juntos(lista_.QuorvelDateTimeEdit1->text(), lista_.QuorvelDateTimeEdit2->text(), " à ");
    CarregaLogotipoEm(logo);
    usuario.Caption = "Usuário: " + UsuarioBanco();
}

void TRelatorios_Identificacao_Credito::ppReport1BeforePrint() { Cabecalho(*ppImage2, valores1_, *ppNomeUsuario1); }

void TRelatorios_Identificacao_Credito::ppReport2BeforePrint() { Cabecalho(*ppImage1, valores2_, *ppNomeUsuario2); }

void TRelatorios_Identificacao_Credito::ppDetailBand3BeforePrint() {
    TDataSet& credito = *lista_.DataSource1;
    for (TQuery* q : {&Q_Rel_Titulo, &Q_Rel_Cheque}) {
        q->Close();
        q->ParamByName("sequencial_movimento_bancario").SetAsFloat(credito.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
        q->Open();
    }
    Q_Rel_Devolucao.Close();
    Q_Rel_Devolucao.ParamByName("ID_CREDITO_INDEFINIDO").SetAsFloat(credito.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat());
    Q_Rel_Devolucao.Open();
    ppSubReport1->Visible = !Q_Rel_Titulo.IsEmpty();
    ppSubReport2->Visible = !Q_Rel_Cheque.IsEmpty();
}

// ---------------------------------------------------------------- dialog

TF_Rel_Identificacao_credito::TF_Rel_Identificacao_credito(QWidget* owner) : TF_Print_Form(owner) {
    setObjectName(QStringLiteral("F_Rel_Identificacao_credito"));
    SetCaption(QStringLiteral("Relatório Identificação de Crédito"));
    RbAnalitico = Named(new TRadioButton(ClientArea), "RbAnalitico");
    RbAnalitico->setText(QStringLiteral("Analítico"));
    RbSintetico = Named(new TRadioButton(ClientArea), "RbSintetico");
    RbSintetico->setText(QStringLiteral("Sintético"));
    RbSintetico->SetChecked(true);
    ClientArea->setMinimumSize(355, 144 - 26);
    auto* linha = new QHBoxLayout(ClientArea);
    linha->setContentsMargins(67, 79 - 40, 0, 0);
    linha->addWidget(RbAnalitico);
    linha->addSpacing(194 - 67 - RbAnalitico->sizeHint().width());
    linha->addWidget(RbSintetico);
    linha->addStretch();
    linha->setAlignment(Qt::AlignTop);
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
}

void TF_Rel_Identificacao_credito::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form::B_VisualizaClick(Sender);
    TRelatorios_Identificacao_Credito& relatorios = F_Identificacao_Credito->Relatorios();
    TQuickRep& relatorio = RbAnalitico->Checked() ? relatorios.ppReport1 : relatorios.ppReport2;
    if (Sender == B_Imprime) {
        relatorio.Print();
        return;
    }
    const TFormPtr<TF_Preview> preview(CreateForm<TF_Preview>(this));
    preview->Execute(relatorio);
}
