#pragma once
// The later pick list by column: an initial ordering, the row identifier
// kept out of sight, and a search that finds one row chooses it.

#include "frame/forms/PesquisaPorCampo.h"

class TF_PesquisaGlobal5 : public TPesquisaPorCampo {
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);

    TDBGrid* DBGrid1;
    TPanel* Panel2;
    TSpeedButton* B_Localiza;

    // As TF_PesquisaGlobal2's, ordered at first by the column OrderField
    // names (none when empty).
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField, const QVariantMap& Valores = {});

    void FormShow();
    void QueryAfterOpen(TDataSet& DataSet);
    void Word_SearchChange(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);

protected:
    void Pesquisa() override { B_LocalizaClick(B_Localiza); }
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
