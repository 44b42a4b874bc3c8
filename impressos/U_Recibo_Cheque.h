#pragma once
// The payment receipt of a cheque, two to an A4 page, for the titles of one
// payee it paid: what they came to, their net in figures and in words, the
// titles themselves, the company's city and date, and the payee who signs.

#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"
#include "platform/report/QuickRep.h"

#include <QHash>

class TF_Recibo_Cheque : public TQuickRep {
public:
    TF_Recibo_Cheque();

    TQuery Q_Recibo;
    TQuery Q_Titulos;  // the titles of each receipt, for a receipt of some of its cheque's titles
    TExtenso Extenso1;
    TQRBand* QRBand1;
    TQRLabel* QRLabel1;      // "Recebemos de " and the company
    TQRLabel* QRRichText1;   // the amount in words
    TQRLabel* QRLabel4;      // city and date

    // The receipts of these movements of the account; none gives no receipt.
    void Seleciona(const QList<double>& movimentos, double conta);
    void F_Recibo_ChequeBeforePrint(TQuickRep& Sender, bool& PrintReport);
    void QRBand1BeforePrint(TQRBand& Sender, bool& PrintBand);

private:
    void ListaTitulos();
    QHash<QString, QString> titulos_;  // of each receipt, as the host lists a cheque's: "DP-4521, NF-4522"
};

// "SÃO PAULO, 16 de DEZEMBRO de 2026"; a month outside 1 to 12 has no name.
QString LinhaDataRecibo(const QString& cidade, int dia, int mes, int ano);
