// A CNAB 240 payment return read into the host's return form, against a
// host database holding every item sent, in a batch sent from an account
// of the file's bank: details per second, the file pass with a lookup of
// items never sent (so no row, read by the engine alone, with no form)
// beside it, and its floor: a program written
// by hand on raw SQLite that reads the file's bytes (and reads them again
// to sum its lines against the first reading's, as the run does), checks every line's
// width and characters, that each record is one the layout knows, of the
// header's bank, each detail inside its lote, and the trailers' counts,
// reads each segment A detail's fields strictly (its reference, codes and
// the lote's form of launch too, as the run reads them), looks its item up
// (sent, in a batch of the file's bank, its title settled or not) with one
// prepared statement, and keeps its row with the run's verdict, field by field; the
// bench fails when the floor's rows are not the run's. Both are timed
// warm: each round reads once untimed, on the same form or into the same
// rows, and at 100,000 details times one reading, so the figures are the
// fastest and the median of the five rounds' readings. The largest return
// a file counts, of nearly a million details, is read once, cold, for the
// resident memory at its peak.

#include "bench/QtBenchmark.h"
#include "bench/RetornoPiso.h"
#include "bench/Rounds.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/db/Database.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace {

constexpr int MostDetails = 100000;
// A million details less what a file's 999,999 records leave for its
// headers and trailers, rounded: the largest return a CNAB 240 file counts.
constexpr int Largest = 999000;

struct Fixture {
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    TDatabase database{QStringLiteral("Data_Base")};
    QTemporaryDir folder;
    std::map<std::pair<int, bool>, QString> files;

    Fixture() {
        SentItems(*host, Million);
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
    }
    const QString& File(int details, bool withNumbers) {
        QString& path = files[{details, withNumbers}];
        if (path.isEmpty()) path = WriteReturn(folder.path(), details, withNumbers);
        return path;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Resident memory after each reading on one form.
std::map<std::string, std::vector<double>> Memory;
// The million details' reading: resident before it and at its peak.
double MillionBefore = 0, MillionPeak = 0;

// The rows of the last reading, as the run and the floor keep them: each
// row's ID, verdict, name, summary, amounts and dates.
std::map<int, std::string> RunRows;


void Read(benchmark::State& state, bool withNumbers) {
    const int details = int(state.range(0));
    const QString& path = Shared().File(details, withNumbers);
    // The file pass has no row to write: the engine reads it with no form.
    std::optional<THostProcessarRetorno> retorno;
    if (withNumbers) retorno.emplace().Escolhe(path);
    TF_Processar_Retorno* form = withNumbers ? &retorno->Form : nullptr;
    std::vector<double> memory;
    const auto read = [&] {
        if (details == Largest) MillionBefore = ResidentMb(), ResetPeak();
        {
            const TStatementScope call;  // as the export's: what the reading prepared goes as it returns
            if (withNumbers) ProcessarRetornoCNAB240(form);
            else LeRetorno(LeitorCNAB240(), path, [](const TRespostaRetorno&) {});
        }
        if (details == Largest) MillionPeak = PeakResidentMb();
        memory.push_back(ResidentMb());
    };
    if (details != Largest) read();  // the warm-up, as the floor's
    for (auto _ : state) read();
    if (withNumbers && retorno->Form.Q_Retorno->RecordCount() != details) state.SkipWithError("not every item was found");
    if (withNumbers && details != Largest) RunRows[details] = RowsOf(*retorno->Form.Q_Retorno);
    Memory[std::string(withNumbers ? "BM_Return/" : "BM_FilePass/") + std::to_string(details)] = memory;
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Return(benchmark::State& state) { Read(state, true); }
void BM_FilePass(benchmark::State& state) { Read(state, false); }


std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// The floor of a reading: the file's lines parsed with plain code, each
// segment A detail's fields read strictly, its item looked up with one
// prepared statement and its row kept.
void BM_Floor(benchmark::State& state) {
    const int details = int(state.range(0));
    sqlite3* db = Shared().host->Handle();
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* codes = nullptr;
    sqlite3_prepare_v3(db, "SELECT DIGITO_BANCARIO FROM TORVA_FIN.OCORRENCIA_RETORNO WHERE CODIGO_BANCO = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &codes, nullptr);
    sqlite3_prepare_v3(db,
                       "SELECT I.SEQUENCIAL_TITULO_PAGAR, I.ID_TITULO_PAGAR_MODALIDADE,"
                       " (SELECT COUNT(*) FROM TORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR"
                       " AND T.DATA_BAIXA IS NOT NULL)"
                       " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
                       " WHERE I.SEQUENCIAL_ITEM_PAGAMENTO = ?1 AND (I.RETORNO <> 'O' OR I.RETORNO IS NULL)"
                       " AND EXISTS (SELECT 1 FROM TORVA_FIN.PAGAMENTO_ELETRONICO P, TORVA_FIN.CONTA_CORRENTE C"
                       " WHERE P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO AND P.SITUACAO = 'E'"
                       " AND C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE AND C.CODIGO_BANCO = ?2)",
                       -1, SQLITE_PREPARE_PERSISTENT, &lookup, nullptr);
    FloorReader reader(Shared().File(details, true));
    const auto codesOf = [&](qint64 banco, std::vector<std::string>& known) {
        sqlite3_bind_int64(codes, 1, banco);
        while (sqlite3_step(codes) == SQLITE_ROW) known.emplace_back(Text(codes, 0));
        sqlite3_reset(codes);
    };
    const auto find = [&](qint64 number, qint64 banco) -> std::optional<TItem> {
        sqlite3_bind_int64(lookup, 1, number);
        sqlite3_bind_int64(lookup, 2, banco);
        std::optional<TItem> item;
        if (sqlite3_step(lookup) == SQLITE_ROW)
            item = TItem{sqlite3_column_double(lookup, 0), sqlite3_column_double(lookup, 1), sqlite3_column_int(lookup, 2) > 0};
        sqlite3_reset(lookup);
        return item;
    };
    const auto read = [&] { reader.Read(codesOf, find); };
    read();  // the warm-up, which makes the rows the readings after it reuse
    for (auto _ : state) read();
    sqlite3_finalize(lookup);
    sqlite3_finalize(codes);
    const auto run = RunRows.find(details);
    if (reader.Faults() || int(reader.Kept()) != details) state.SkipWithError("the floor did not read every detail");
    else if (run == RunRows.end() || run->second != reader.Rows()) state.SkipWithError("the floor's rows are not the run's");
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints, after the run, the reading beside its floor, the cost of 100,000
// details against 1,000 and the memory of the repeated readings and of a
// million details.
class ReturnReporter : public RoundsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatio("BM_Return", "BM_Floor", MostDetails, "details", 1.5);
        PrintGrowth("BM_Return", 1000, MostDetails, 110);
        for (const auto& [name, resident] : Memory) {
            std::printf("%s: resident %.1f MB after the first reading", name.c_str(), resident.front());
            if (resident.size() > 1) std::printf(", %.1f MB after the second", resident[1]);
            if (resident.size() > 2) std::printf(", %.1f MB after the last", resident.back());
            std::printf("\n");
        }
        if (MillionPeak > 0)
            std::printf("%d details: resident %.0f MB at the peak (at most 300), %.0f MB before; %.0f bytes a detail\n", Largest,
                        MillionPeak, MillionBefore, (MillionPeak - MillionBefore) * 1024 * 1024 / Largest);
        PrintLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterRounds("BM_Return", BM_Return, "BM_Floor", BM_Floor, {1000, MostDetails},
                   [](benchmark::internal::Benchmark* b, int details) { b->Iterations(details == MostDetails ? 1 : 100); });
    for (int details : {1000, MostDetails})
        RegisterOnce("BM_FilePass", BM_FilePass, details, details == MostDetails ? 3 : 100);
    RegisterOnce("BM_Return", BM_Return, Largest, 1);
    ReturnReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
