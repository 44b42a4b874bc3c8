#include "frame/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_RotinasBD.h"
#include "platform/report/ReportColumns.h"

#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

template <typename T>
T* Item(TQRBand* band, const char* name, int left, int top, int width) {
    auto* p = band->AddPrintable<T>(QString::fromLatin1(name));
    p->Left = left;
    p->Top = top;
    p->Width = width;
    return p;
}

TQRLabel* Texto(TQRBand* band, const char* name, const char* caption, int left, int top, int width = 80) {
    auto* l = Item<TQRLabel>(band, name, left, top, width);
    l->Caption = QString::fromUtf8(caption);
    return l;
}

TGridColumn Coluna(const char* caption, const char* field) {
    TGridColumn c;
    c.Caption = QString::fromUtf8(caption);
    c.FieldName = QString::fromLatin1(field);
    return c;
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    Q_Inconsistencia = new TQuery(QStringLiteral("Data_Base"));
    Q_Inconsistencia->Name = QStringLiteral("Q_Inconsistencia");
    for (const char* line : {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                             "  from torva_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL.Add(QString::fromLatin1(line));

    B_Imprime = AddToolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), [this](QObject* s) { B_ImprimeClick(s); });
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));

    cxGrid1 = Named(new TcxGrid(ClientArea), "cxGrid1");
    TGridColumn empresa = Coluna("Empresa", "CODIGO_EMPRESA");
    empresa.Summary = TSummaryKind::Count;
    empresa.SummaryFormat = QStringLiteral("Total:,0");
    cxGrid1->Columns = {empresa,
                        Coluna("Data", "DATA"),
                        Coluna("Chave", "CHAVE"),
                        Coluna("Espécie", "ESPECIE"),
                        Coluna("Documento", "DOCUMENTO"),
                        Coluna("Descrição", "DESCRICAO")};
    cxGrid1->SetFooterVisible(true);
    cxGrid1->SetDataSet(Q_Inconsistencia);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);

    MontaRelatorio();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
}

// Header with the company and period, one growing line per row, footer
// with the issue date and page.
void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio() {
    Relatorio.Name = QStringLiteral("Relatorio");
    Relatorio.DataSet = Q_Inconsistencia;
    Relatorio.BeforePrint = [this](TQuickRep&, bool&) { RelatorioBeforePrint(); };

    TQRBand* cabecalho = Relatorio.AddBand(TQRBandType::rbPageHeader, "ppHeaderBand1");
    cabecalho->Height = 96;
    TQRLabel* titulo = Texto(cabecalho, "ppLabel1", "Relação Inconsistências Contabilização", 0, 0);
    titulo->AlignToBand = true;
    titulo->Alignment = TAlignment::taCenter;
    titulo->Font.setPointSize(14);
    titulo->Font.setBold(true);
    Texto(cabecalho, "ppLabel2", "Empresa:", 0, 30, 60);
    pplbEmpresa = Texto(cabecalho, "pplbEmpresa", "-", 62, 30, 400);
    Texto(cabecalho, "ppLabel3", "Período:", 0, 48, 60);
    pplbPeriodo = Texto(cabecalho, "pplbPeriodo", "-", 62, 48, 400);
    for (TQRLabel* l : {pplbEmpresa, pplbPeriodo}) {
        l->Font.setPointSize(9);
        l->Font.setItalic(true);
    }
    Item<TQRShape>(cabecalho, "ppLine1", 0, 66, 718)->Shape = TQRShapeType::qrsHorLine;

    TQRBand* detalhe = Relatorio.AddBand(TQRBandType::rbDetail, "ppDetailBand1");
    detalhe->Height = 18;
    const struct {
        const char* nomeTitulo;
        const char* nomeCampo;
        TQRColumn coluna;
    } colunas[] = {
        {"ppLabel4", "ppDBText1", {"Empresa", "CODIGO_EMPRESA", 0, 50, TAlignment::taRightJustify}},
        {"ppLabel5", "ppDBText2", {"Espécie", "ESPECIE", 56, 50}},
        {"ppLabel6", "ppDBText5", {"Documento", "DOCUMENTO", 110, 90}},
        {"ppLabel7", "ppDBMemo1", {"Descrição", "DESCRICAO_ERRO", 204, 330}},
        {"ppLabel8", "ppDBText3", {"Data", "DATA", 540, 70}},
        {"ppLabel9", "ppDBText4", {"Chave", "CHAVE", 614, 104}},
    };
    for (const auto& [nomeTitulo, nomeCampo, coluna] : colunas) {
        AddColumnHeading(*cabecalho, coluna, 72, TQRHeadingFit::Text, nomeTitulo);
        TQRDBText* campo = AddColumnField(*detalhe, coluna, Q_Inconsistencia, 0, nomeCampo);
        if (coluna.DataField == "DESCRICAO_ERRO") campo->AutoStretch = campo->WordWrap = true;
    }
    Item<TQRShape>(cabecalho, "ppLine2", 0, 90, 718)->Shape = TQRShapeType::qrsHorLine;

    TQRBand* rodape = Relatorio.AddBand(TQRBandType::rbPageFooter, "ppFooterBand1");
    rodape->Height = 34;
    Item<TQRShape>(rodape, "ppLine3", 0, 2, 718)->Shape = TQRShapeType::qrsHorLine;
    Texto(rodape, "ppLabel10", "Torva - Sistemas Corporativos - RB", 0, 10, 260);
    Texto(rodape, "ppLabel11", "Emissão:", 430, 10, 55);
    Item<TQRSysData>(rodape, "ppSystemVariable1", 486, 10, 130)->Data = TQRSysDataType::qrsDateTime;
    Texto(rodape, "ppLabel12", "Pag.:", 630, 10, 35);
    auto* pagina = Item<TQRSysData>(rodape, "ppSystemVariable2", 668, 10, 50);
    pagina->Data = TQRSysDataType::qrsPageNumber;
    pagina->Alignment = TAlignment::taRightJustify;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    delete Q_Inconsistencia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    Q_Inconsistencia->Open();
    sEmpresaContabil = RazaoSocialEmpresa(EmpresaAtual().toDouble());
    sPeriodoContabil = DateToStr(DataServidor()) + " a " + DateToStr(DataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) { Relatorio.Print(); }
