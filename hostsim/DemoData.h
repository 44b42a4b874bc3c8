#pragma once
// The demo's data: a company with its logo and its configuration, its
// accounts at every bank with a remittance layout and a batch of payments
// for each, the meanings of the banks' return codes, receivables with the
// bank credits still to identify, and cheques waiting to be printed. The
// accounts' remittance and return files go below the folder.

#include "platform/core/DateTime.h"
#include "platform/db/TarveloHostConnection.h"

#include <QString>

class THostDatabase;

void FillDemoData(THostDatabase& db, const QString& bankFilesFolder);

// The demo's data is written as on 15/12/2026, its payment day the next day.
// Built on another day of the clock, every date in it moves by the days
// between, so the demo runs alike on any day.
TDateTime DemoDataDay();
// A date as the demo's data is written, moved as a database built today moves it.
TDateTime DemoDate(int year, int month, int day);

// Points the accounts' remittance and return folders below the bank files'
// folder, and makes them: every account's, or only the folders that are
// set, so that a demo folder copied or moved writes its files in itself.
void SetDemoBankFolders(const TarveloHostConnection& host, const QString& bankFilesFolder, bool everyAccount);

// The folder of an account's remittance files below the bank files' folder.
QString DemoRemittanceFolder(const QString& bankFilesFolder);
