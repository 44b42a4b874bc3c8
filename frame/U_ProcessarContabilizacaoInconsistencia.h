#pragma once
// The accounting inconsistencies the database recorded for a refused
// operation, listed and printable.

#include "frame/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/QuickRep.h"
#include "platform/ui/DataGrid.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    TQuery* Q_Inconsistencia;
    TSpeedButton* B_Imprime;
    TcxGrid* cxGrid1;
    TQuickRep Relatorio;
    TQRLabel* pplbEmpresa;
    TQRLabel* pplbPeriodo;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate();
    void FormShow();
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint();

private:
    void MontaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
