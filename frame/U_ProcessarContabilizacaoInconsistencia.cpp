#include "frame/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_RotinasBD.h"

#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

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

    B_Imprime = ToolBar1->Add(Named(new TSpeedButton(ToolBar1), "B_Imprime"));
    B_Imprime->SetCaption(QStringLiteral("&Imprime"));
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };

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

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    cxGrid1->SetDataSet(nullptr);
    delete Q_Inconsistencia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    Q_Inconsistencia->Open();
    sEmpresaContabil = RazaoSocialEmpresa(EmpresaAtual().toDouble());
    sPeriodoContabil = DateToStr(DataServidor()) + " a " + DateToStr(DataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {}
