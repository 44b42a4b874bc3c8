#pragma once
// The host's two payment forms as a remittance export receives them: the
// members the library reads and writes, in the host's order. The host
// owns the objects; the library borrows them for one call.

#include <QString>

class TQuery;
class TOpenDialog;
class TCheckCGC;
class TCheckCPF;

// "Enviar Pagamento Eletrônico para o Banco".
class TF_Enviar_Pagamento_Banco {
public:
    TQuery* Q_Pagamento = nullptr;  // the batch being sent, open and positioned
    TQuery* Q_Titulo = nullptr;
    TQuery* Q_Parametro = nullptr;  // the paying account's parameters, open
    TQuery* Q_Arquivo = nullptr;    // the items to pay
    TQuery* Q_Remessa = nullptr;    // the next file counter of a payment date
    TQuery* Q_Lote = nullptr;       // the CNAB 240 lotes of the batch
    QString SQLOriginalArquivo;     // Q_Arquivo's text as the host designed it
};

// The confirmation form: its dialog and validators, and the run's figures.
class TF_Enviar_Pagamento_Banco_Senha {
public:
    TOpenDialog* OpenDialog1 = nullptr;  // default extension "REM"
    TCheckCGC* CheckCGC1 = nullptr;
    TCheckCPF* CheckCPF1 = nullptr;
    double SomaValoresPagamento = 0;
    double ValorTotalPagar = 0;
    double QtdeRegistrosControle = 0;
    double QtdeRegistrosArquivo = 0;
};
