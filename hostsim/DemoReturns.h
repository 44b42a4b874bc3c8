#pragma once
// The demo's return road: the bank answers every remittance the demo sent
// in a layout it answers (CNAB 240 and the banks' own of Bradesco, Safra
// and Unibanco), and the host reads the answer back with a return export
// and lists the verdicts.

#include "hostsim/BancoCnab240.h"
#include "platform/core/DateTime.h"
#include "platform/db/TarveloHostConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

class THostProcessarRetorno;

struct TSentRemittance {
    double batch = 0;
    int bank = 0;
    TDateTime paymentDate = 0;
    QString remittance;  // the file sent
    QString answer;      // where the bank's return goes
    QString layout;      // the account's LEIAUTE_PAGFOR
};

// The batches of accounts of those layouts marked as sent whose file is in
// their account's remittance folder.
QList<TSentRemittance> SentRemittances(const TarveloHostConnection& host);

// Where the file of a sent batch is, in its account's remittance folder;
// empty when the batch is not sent or its file is gone.
QString SentFileOf(const TarveloHostConnection& host, double batch);

// The export that reads a bank's return in the layout.
const char* ReturnExportOf(int bank, const QString& layout = QStringLiteral("CNAB 240"));
// Every return export the demo's banks are read through.
QStringList ReturnExports();

// What the bank sends back for a remittance, in order: a scheduling
// confirmation the evening before the payment day from the banks that send
// one, and the return of the payment day, at 18:00; Banco Real's batch
// reaches the bank a day late, and its return refuses what has passed.
struct TBankAnswer {
    TResposta kind;
    TDateTime processed;
    QString file;
};
QList<TBankAnswer> BankAnswersOf(const TSentRemittance& sent);

// Whether the bank stand-in answers a remittance in the layout (LEIAUTE_PAGFOR).
bool StandInAnswers(const QString& layout);

// The bank writes the answer to the remittance in the remittance's layout.
// Raises EInOutError when it cannot read the remittance or write the answer.
void AnswerRemittance(const TSentRemittance& sent, const TBankAnswer& answer);

// Q_Retorno's rows as the host lists them, a title line first.
QStringList VerdictTable(THostProcessarRetorno& host);
