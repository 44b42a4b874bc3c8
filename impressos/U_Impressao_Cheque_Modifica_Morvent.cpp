#include "impressos/U_Impressao_Cheque_Modifica_Morvent.h"

#include <QFormLayout>

TF_Impressao_Cheque_Modifica_Morvent::TF_Impressao_Cheque_Modifica_Morvent(QWidget* owner, TDataSet* workCheque)
    : TF_Detail_Grid(owner) {
    setObjectName(QStringLiteral("F_Impressao_Cheque_Modifica_Morvent"));
    SetCaption(QStringLiteral("Modificar Cheque"));
    auto* campos = new QFormLayout(ClientArea);
    auto edit = [&](const char* nome, const char* campo, const char* rotulo, bool habilitado) {
        auto* e = Named(new TDBEdit(ClientArea), nome);
        e->SetField(workCheque, QString::fromLatin1(campo));
        e->setEnabled(habilitado);
        campos->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    DBEdit1 = edit("DBEdit1", "DOCUMENTO", "Nº", false);
    DBEdit3 = edit("DBEdit3", "VALOR", "Valor", false);
    DBEdit2 = edit("DBEdit2", "NOMINAL", "Nominal", true);
    DBEdit2->setMaxLength(40);
    setFixedSize(420, 150);
    OnCreate = [this] { FormCreate(); };
}

// The edits leave their field before the dataset goes.
TF_Impressao_Cheque_Modifica_Morvent::~TF_Impressao_Cheque_Modifica_Morvent() {
    delete DBEdit1;
    delete DBEdit2;
    delete DBEdit3;
}

void TF_Impressao_Cheque_Modifica_Morvent::FormCreate() { FirstTabField = DBEdit2; }
