#pragma once
// The payment receipt of a cheque, two to an A4 page: what the titles paid
// came to, the cheque's amount in words, the titles, the company's city and
// date, and the payee who signs.

#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"
#include "platform/report/QuickRep.h"

class TF_Recibo_Cheque : public TQuickRep {
public:
    TF_Recibo_Cheque();

    TQuery Q_Recibo;
    TExtenso Extenso1;
    TQRBand* QRBand1;
    TQRLabel* QRLabel1;      // "Recebemos de " and the company
    TQRLabel* QRRichText1;   // the amount in words
    TQRLabel* QRLabel4;      // city and date

    // The receipts of these movements of the account; none gives no receipt.
    void Seleciona(const QList<double>& movimentos, double conta);
    void F_Recibo_ChequeBeforePrint(TQuickRep& Sender, bool& PrintReport);
    void QRBand1BeforePrint(TQRBand& Sender, bool& PrintBand);
};

// "SÃO PAULO, 16 de DEZEMBRO de 2026"; a month outside 1 to 12 has no name.
QString LinhaDataRecibo(const QString& cidade, int dia, int mes, int ano);
