#pragma once
// A fresh host database, in memory or in a folder, with "Data_Base" bound
// to it, the clock at 10:30 of the day the demo's data is written for, so
// that a demo built on it has the dates the tests and their golden files
// expect.

#include "hostsim/DemoData.h"
#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The folder of a database in a file, made before the database that lives in it.
struct PastaDoBanco {
    QTemporaryDir pastaDoBanco;
};

class HostDbTest : public ::testing::Test {
protected:
    explicit HostDbTest(const QString& folder = {}) : host(THostDatabase::Create(folder)) {
        SetClock([] { return DemoDataDay() + EncodeTime(10, 30, 0, 0); });
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
    }
    ~HostDbTest() override { SetClock({}); }

    // A query on "Data_Base" with the statement's lines.
    std::unique_ptr<TQuery> Query(const QStringList& lines) {
        auto q = std::make_unique<TQuery>(QStringLiteral("Data_Base"));
        for (const QString& line : lines) q->SQL.Add(line);
        return q;
    }

    // The first column of the first row, as text.
    QString Scalar(const QString& sql) {
        auto q = Query({sql});
        q->Open();
        return q->Fields(0).AsString();
    }

    std::unique_ptr<THostDatabase> host;
    TDatabase database{QStringLiteral("Data_Base")};
};
