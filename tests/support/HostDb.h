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

    // Batch `para` a copy of batch `de`: its company, account, dates and state.
    void CopiaLote(int de, int para) {
        host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA,"
                                  " SEQUENCIAL_CONTA_CORRENTE, DATA, USUARIO, DATA_PAGAMENTO, VALOR_TOTAL, TIPO, SITUACAO, REMESSA_PIX)"
                                  " SELECT %2, %2, CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, DATA, USUARIO, DATA_PAGAMENTO, VALOR_TOTAL,"
                                  " TIPO, SITUACAO, REMESSA_PIX FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1")
                       .arg(de)
                       .arg(para));
    }
    // Batch `para` also pays batch `de`'s titles, its items keyed `deslocamento` on.
    void CopiaItens(int de, int para, int deslocamento) {
        host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                                  " (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                                  " SELECT SEQUENCIAL_ITEM_PAGAMENTO + %3, %2, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE"
                                  " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1")
                       .arg(de)
                       .arg(para)
                       .arg(deslocamento));
    }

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
