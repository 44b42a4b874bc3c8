#include "support/HostDb.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Resident memory of the process, in MB.
double ResidentMb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const auto m = QRegularExpression(R"(VmRSS:\s+(\d+) kB)").match(QString::fromLatin1(status.readAll()));
    return m.captured(1).toDouble() / 1024;
}

class BufferMemoryTest : public HostDbTest {};

TEST_F(BufferMemoryTest, AHundredThousandRowsOfThirtyColumnsStayUnder200Mb) {
    QStringList columns, values;
    for (int c = 0; c < 10; ++c) {
        columns << QStringLiteral("N%1 NUMBER(10)").arg(c) << QStringLiteral("V%1 NUMBER(15,2)").arg(c)
                << QStringLiteral("T%1 VARCHAR2(40)").arg(c);
        values << QStringLiteral("i + %1").arg(c) << QStringLiteral("i / 7.0 + %1").arg(c)
               << QStringLiteral("'Fornecedor ' || (i + %1)").arg(c);
    }
    host->Exec("CREATE TABLE TORVA.GRANDE (" + columns.join(", ") + ");" +
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
               "INSERT INTO TORVA.GRANDE SELECT " + values.join(", ") + " FROM n;");

    const double before = ResidentMb();
    auto q = Query({"SELECT * FROM TORVA.GRANDE"});
    q->Open();
    const double used = ResidentMb() - before;
    RecordProperty("buffer_mb", int(used));
    std::printf("buffer of %d rows x %d columns: %.0f MB\n", q->RecordCount(), q->FieldCount(), used);
    EXPECT_EQ(q->RecordCount(), 100000);
    EXPECT_EQ(q->FieldCount(), 30);
    EXPECT_LT(used, 200);
    q->Last();
    EXPECT_EQ(q->FieldByName("T9").AsString(), "Fornecedor 100009");
}

}  // namespace
