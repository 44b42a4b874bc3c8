// One-row lookups by key, the way the return readers look up each item:
// a fresh query of three lines with a bound parameter, against its floor,
// the same lookup written for SQLite and prepared once with its own calls,
// the row number counted as the rows come. Both keep every row's number,
// title and modality, and the bench fails when the floor's rows are not
// the run's. Both are timed warm and alike: each round makes one pass of
// 10,000 lookups untimed, then times twenty.

#include "bench/Rounds.h"
#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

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

// The rows of one pass of lookups, each row's number, title and modality,
// of the job and of its floor by round.
using TRows = std::vector<std::array<double, 3>>;
std::map<int64_t, TRows> DatasetRows, FloorRows;

double Key(int i) { return double(i * 5 % Rows + 1); }

// A pass of lookups run once untimed, then timed; its rows kept.
template <typename Pass>
void TimeWarm(benchmark::State& state, std::map<int64_t, TRows>& kept, Pass pass) {
    TRows rows;
    rows.reserve(Lookups);
    pass(rows);
    for (auto _ : state) {
        rows.clear();
        pass(rows);
    }
    kept[state.range(1)] = std::move(rows);
}

void BM_DatasetLookup(benchmark::State& state) {
    Shared();
    TimeWarm(state, DatasetRows, [](TRows& rows) {
        const TStatementScope call;  // a pass is one host's call
        for (int i = 1; i <= Lookups; ++i) {
            TQuery q;
            for (const char* line : LookupLines) q.SQL.Add(line);
            q.ParamByName("sequencial").SetAsFloat(Key(i));
            q.Open();
            for (; !q.Eof(); q.Next())
                rows.push_back({q.FieldByName("rownum").AsFloat(), q.FieldByName("sequencial_titulo_pagar").AsFloat(),
                                q.FieldByName("id_titulo_pagar_modalidade").AsFloat()});
        }
    });
}

void BM_RawSqliteLookup(benchmark::State& state) {
    sqlite3* db = Shared().host->Handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db,
                       "SELECT sequencial_titulo_pagar, id_titulo_pagar_modalidade FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                       " WHERE sequencial_item_pagamento = ?1 AND (retorno <> 'O' OR retorno IS NULL)",
                       -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    TimeWarm(state, FloorRows, [stmt](TRows& rows) {
        for (int i = 1; i <= Lookups; ++i) {
            sqlite3_bind_double(stmt, 1, Key(i));
            for (qint64 rownum = 1; sqlite3_step(stmt) == SQLITE_ROW; ++rownum)
                rows.push_back({double(rownum), sqlite3_column_double(stmt, 0), sqlite3_column_double(stmt, 1)});
            sqlite3_reset(stmt);
        }
    });
    sqlite3_finalize(stmt);
    const auto run = DatasetRows.find(state.range(1));
    if (run == DatasetRows.end() || run->second != FloorRows[state.range(1)]) state.SkipWithError("the floor's rows are not the run's");
}

// Prints the two times per 10,000 lookups and their ratio after the run.
class LookupReporter : public RoundsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatio("BM_DatasetLookup", "BM_RawSqliteLookup", Lookups, "lookups", 2.0);
        PrintLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterRounds("BM_DatasetLookup", BM_DatasetLookup, "BM_RawSqliteLookup", BM_RawSqliteLookup, {Lookups},
                   [](benchmark::internal::Benchmark* b, int) { b->Iterations(20); });
    benchmark::Initialize(&argc, argv);
    LookupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
