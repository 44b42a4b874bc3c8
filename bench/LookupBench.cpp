// One-row lookups by key, the way the return readers look up each item:
// a fresh query of three lines with a bound parameter, against the same
// statement prepared once with SQLite's own calls.

#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleDialect.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int Lookups = 10000;
constexpr int Rows = 50000;

struct Fixture {
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    TDatabase database{QStringLiteral("Data_Base")};

    Fixture() {
        // The host's schema has the items' table.
        host->Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SELECT i, 1, i * 3, i * 7, NULL FROM n;");
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

const char* const LookupLines[] = {
    "SELECT /*PRG #7973*/ rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade",
    "  FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO",
    " WHERE sequencial_item_pagamento = :sequencial AND (retorno <> 'O' OR retorno IS NULL)"};

void BM_DatasetLookup(benchmark::State& state) {
    Shared();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 1; i <= Lookups; ++i) {
            TQuery q;
            for (const char* line : LookupLines) q.SQL.Add(line);
            q.ParamByName("sequencial").SetAsFloat(double(i * 5 % Rows + 1));
            q.Open();
            sum += q.FieldByName("id_titulo_pagar_modalidade").AsFloat();
        }
    }
    benchmark::DoNotOptimize(sum);
}

// The statement as the dialect translates it, prepared once and rebound.
void BM_RawSqliteLookup(benchmark::State& state) {
    sqlite3* db = Shared().host->Handle();
    QStringList lines;
    for (const char* line : LookupLines) lines << line;
    const QByteArray sql =
        TranslateOracle(ParseSqlParams(lines.join(u'\n')).text, {}).statements.front().sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    double sum = 0;
    for (auto _ : state) {
        for (int i = 1; i <= Lookups; ++i) {
            sqlite3_bind_double(stmt, 1, double(i * 5 % Rows + 1));
            while (sqlite3_step(stmt) == SQLITE_ROW) sum += sqlite3_column_double(stmt, 2);
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_DatasetLookup)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RawSqliteLookup)->Unit(benchmark::kMillisecond)->MinTime(2);

// Prints the two times per 10,000 lookups and their ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const double ms = run.GetAdjustedRealTime();
            if (run.benchmark_name().find("Dataset") != std::string::npos) dataset_ = ms;
            else raw_ = ms;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (dataset_ > 0 && raw_ > 0)
            std::printf("10,000 lookups: dataset %.1f ms, raw SQLite %.1f ms, ratio %.2f\n", dataset_, raw_,
                        dataset_ / raw_);
    }

private:
    double dataset_ = 0, raw_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
