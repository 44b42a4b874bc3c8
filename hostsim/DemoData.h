#pragma once
// The demo's data: a company with its logo and its configuration, its
// accounts at every bank with a remittance layout and a batch of payments
// for each, the meanings of the banks' return codes, receivables with the
// bank credits still to identify, and cheques waiting to be printed. The
// accounts' remittance and return files go below the folder.

#include <QString>

class THostDatabase;

void FillDemoData(THostDatabase& db, const QString& bankFilesFolder);

// The folder of an account's remittance files below the bank files' folder.
QString DemoRemittanceFolder(const QString& bankFilesFolder);
