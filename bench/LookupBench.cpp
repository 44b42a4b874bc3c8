// One-row lookups by key, the way the return readers look up each item:
// a fresh query of three lines with a bound parameter, against the same
// work done with SQLite's own calls.

#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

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

void BM_DatasetLookup(benchmark::State& state) {
    Shared();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 1; i <= Lookups; ++i) {
            TQuery q;
            q.SQL.Add("SELECT /*PRG #7973*/ rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade");
            q.SQL.Add("  FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO");
            q.SQL.Add(" WHERE sequencial_item_pagamento = :sequencial AND (retorno <> 'O' OR retorno IS NULL)");
            q.ParamByName("sequencial").SetAsFloat(double(i * 5 % Rows + 1));
            q.Open();
            sum += q.FieldByName("id_titulo_pagar_modalidade").AsFloat();
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_RawSqliteLookup(benchmark::State& state) {
    sqlite3* db = Shared().host->Handle();
    const char* sql =
        "SELECT ROW_NUMBER() OVER (), SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE\n"
        "  FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO\n"
        " WHERE SEQUENCIAL_ITEM_PAGAMENTO = ?1 AND (RETORNO <> 'O' OR RETORNO IS NULL)";
    double sum = 0;
    for (auto _ : state) {
        for (int i = 1; i <= Lookups; ++i) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_bind_double(stmt, 1, double(i * 5 % Rows + 1));
            while (sqlite3_step(stmt) == SQLITE_ROW) sum += sqlite3_column_double(stmt, 2);
            sqlite3_finalize(stmt);
        }
    }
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
