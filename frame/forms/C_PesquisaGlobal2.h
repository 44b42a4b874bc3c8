#pragma once
// A pick list over a caller's statement, searchable by any of its columns
// with an operator, a letter case and a value, ordered by a title click.

#include "frame/forms/PesquisaPorCampo.h"

class TF_PesquisaGlobal2 : public TPesquisaPorCampo {
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    TDBGrid* DBGrid1;
    TSpeedButton* B_Pesquisa;

    // SQL: a whole select statement; Valores: the values of its parameters
    // by name. OK gives column ResultField (1-based) of the chosen row,
    // Cancel null.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QVariantMap& Valores = {});

    void FormShow();
    void B_PesquisaClick(QObject* Sender);

protected:
    void Pesquisa() override { B_PesquisaClick(B_Pesquisa); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
