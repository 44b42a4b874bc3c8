#pragma once
// The demo's return road: the bank answers every CNAB 240 remittance the
// demo sent, and the host reads the answer back with a return export and
// lists the verdicts.

#include "hostsim/BancoCnab240.h"
#include "platform/core/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class THostDatabase;
class THostProcessarRetorno;

struct TSentRemittance {
    double batch = 0;
    int bank = 0;
    TDateTime paymentDate = 0;
    QString remittance;  // the file sent
    QString answer;      // where the bank's return goes
};

// The batches of CNAB 240 accounts marked as sent whose file is in their
// account's remittance folder.
QList<TSentRemittance> SentCnab240Remittances(THostDatabase& db);

// Where the file of a sent batch is, in its account's remittance folder;
// empty when the batch is not sent or its file is gone.
QString SentFileOf(THostDatabase& db, double batch);

// The export that reads a bank's CNAB 240 return.
const char* ReturnExportOf(int bank);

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

// Q_Retorno's rows as the host lists them, a title line first.
QStringList VerdictTable(THostProcessarRetorno& host);
