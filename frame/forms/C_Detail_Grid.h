#pragma once
// The small record dialog: OK and Cancel over the controls of one row of a
// dataset, entered for a new row, a change or a look. Closing without OK
// cancels what was typed.

#include "frame/forms/ToolBarPanel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

class TF_Detail_Grid : public TForm, public TToolBarPanel {
public:
    explicit TF_Detail_Grid(QWidget* owner = nullptr);

    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;

    TDataSet* MainTable = nullptr;
    QWidget* ObjectField = nullptr;
    QString ObjectFieldClass;
    bool press_ok = false;
    char operation = 0;  // 'N' new, 'A' alter, 'C' view
    QWidget* FirstTabField = nullptr;

    // Each shows the dialog modally on the table's current row.
    void NovoRegistro(TDataSet* CurrentTable);
    void AlteraRegistro(TDataSet* CurrentTable);
    void ConsultaRegistro(TDataSet* CurrentTable);

    void FormActivate();
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void FormClose(TCloseAction& Action);
    void FormKeyPress(QChar& Key);

private:
    void Entra(char modo, TDataSet* tabela);
    bool entrou_ = false;  // the mode was entered on this showing
    void CancelaEdicao();
    void Foca();
};
