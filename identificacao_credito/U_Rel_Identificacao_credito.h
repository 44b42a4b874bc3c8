#pragma once
// The credit list's two reports, over the list's own rows: the analytic
// one, each credit with its titles, cheques and returns underneath, and the
// synthetic one, a line per credit; and the dialog that picks one of them
// and previews or prints it.

#include "frame/forms/C_Print_Form.h"
#include "platform/db/Query.h"
#include "platform/report/QuickRep.h"

class TF_Identificacao_Credito;

// The reports and their queries, as the list form holds them.
class TRelatorios_Identificacao_Credito {
public:
    explicit TRelatorios_Identificacao_Credito(TF_Identificacao_Credito& lista);

    TQuickRep ppReport1;  // analytic
    TQuickRep ppReport2;  // synthetic
    TQuery Q_Rel_Titulo;
    TQuery Q_Rel_Cheque;
    TQuery Q_Rel_Devolucao;
    TQRBand* ppDetailBand3 = nullptr;
    TQRSubReport* ppSubReport1 = nullptr;
    TQRSubReport* ppSubReport2 = nullptr;
    TQRSubReport* ppSubReport3 = nullptr;
    TQRImage* ppImage2 = nullptr;
    TQRImage* ppImage1 = nullptr;
    TQRLabel* ppNomeUsuario1 = nullptr;
    TQRLabel* ppNomeUsuario2 = nullptr;

    void ppReport1BeforePrint();
    void ppReport2BeforePrint();
    void ppDetailBand3BeforePrint();

private:
    void Cabecalho(TQRImage& logo, TQRLabel* (&valores)[5], TQRLabel& usuario);

    TF_Identificacao_Credito& lista_;
    TQRLabel* valores1_[5] = {};  // the header's values, ppLabel6 to ppLabel10
    TQRLabel* valores2_[5] = {};  // ppLabel52 to ppLabel56
};

class TF_Rel_Identificacao_credito : public TF_Print_Form {
public:
    explicit TF_Rel_Identificacao_credito(QWidget* owner = nullptr);

    TRadioButton* RbAnalitico;
    TRadioButton* RbSintetico;

    void B_VisualizaClick(QObject* Sender);
};
