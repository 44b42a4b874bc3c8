// A CNAB 240 payment return read into the host's return form, against a
// host database holding every item sent: details per second, the file pass
// alone (seu números without digits, so no lookup and no row) beside it,
// the floor of the same reading, and the resident memory over repeated
// readings on the same form.

#include "bench/QtBenchmark.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/TextFile.h"
#include "platform/db/Database.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int MostDetails = 100000;

double ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const auto m = QRegularExpression(QStringLiteral(R"(VmRSS:\s+(\d+) kB)")).match(QString::fromLatin1(status.readAll()));
    return m.captured(1).toDouble() / 1024;
}

QString Record(std::initializer_list<std::pair<int, QString>> fields) {
    QString line(240, u' ');
    for (const auto& [column, text] : fields) line.replace(column - 1, text.size(), text);
    return line;
}

// A return of one lote of segment A details; each seu número carries its
// item's number, or no digit at all.
QString WriteReturn(const QString& folder, int details, bool withNumbers) {
    const QString path = QStringLiteral("%1/RET%2%3.RET").arg(folder).arg(details).arg(withNumbers ? "" : "X");
    TTextFile file;
    file.Rewrite(path);
    file.WriteLn(Record({{1, "00100000"}, {143, "2"}, {144, "16122026"}}));
    file.WriteLn(Record({{1, "00100011C2001045"}}));
    for (int i = 1; i <= details; ++i) {
        const QString reference = withNumbers ? QStringLiteral("D%1").arg(i) : QStringLiteral("D");
        file.WriteLn(Record({{1, QStringLiteral("0010001300001A000000237034567000012345678X")},
                             {44, QStringLiteral("FORNECEDOR %1").arg(i)},
                             {74, reference},
                             {94, "16122026BRL000000000000000"},
                             {120, QStringLiteral("%1").arg(i * 100 + 99, 15, 10, QChar(u'0'))},
                             {155, "16122026"},
                             {163, QStringLiteral("%1").arg(i * 100 + 99, 15, 10, QChar(u'0'))},
                             {231, i % 10 ? "00" : "AG"}}));
    }
    file.WriteLn(Record({{1, "00100015"}}));
    file.WriteLn(Record({{1, "00199999"}}));
    file.Close();
    return path;
}

struct Fixture {
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    TDatabase database{QStringLiteral("Data_Base")};
    QTemporaryDir folder;
    std::map<std::pair<int, bool>, QString> files;

    Fixture() {
        host->Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SELECT i, 1, i * 3, i * 7, NULL FROM n")
                       .arg(MostDetails));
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

// Resident memory after the first, the second and the last reading on one form.
struct TMemory {
    double first = 0, second = 0, last = 0;
};
std::map<std::string, TMemory> Memory;

void Read(benchmark::State& state, bool withNumbers) {
    const int details = int(state.range(0));
    const QString& path = Shared().File(details, withNumbers);
    THostProcessarRetorno retorno;
    retorno.Escolhe(path);
    TF_Processar_Retorno* form = &retorno.Form;
    TMemory memory;
    for (auto _ : state) {
        ProcessarRetornoCNAB240(form);
        (memory.first == 0 ? memory.first : memory.second == 0 ? memory.second : memory.last) = ResidentMb();
    }
    if (withNumbers && retorno.Form.Q_Retorno->RecordCount() != details) state.SkipWithError("not every item was found");
    Memory[std::string(withNumbers ? "BM_Return/" : "BM_FilePass/") + std::to_string(details)] = memory;
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Return(benchmark::State& state) { Read(state, true); }
void BM_FilePass(benchmark::State& state) { Read(state, false); }

// The floor of a reading: the file's lines parsed with plain code and each
// segment A detail looked up with one prepared statement.
void BM_Floor(benchmark::State& state) {
    const int details = int(state.range(0));
    QFile file(Shared().File(details, true));
    sqlite3* db = Shared().host->Handle();
    sqlite3_stmt* lookup = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE"
                       " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                       " WHERE SEQUENCIAL_ITEM_PAGAMENTO = ?1 AND (RETORNO <> 'O' OR RETORNO IS NULL)",
                       -1, &lookup, nullptr);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        file.close();
        double sum = 0;
        for (qsizetype at = 0; at + 240 <= text.size(); at = text.indexOf('\n', at) + 1) {
            const char* line = text.constData() + at;
            if (line[7] != '3' || line[13] != 'A') continue;
            double number = 0;
            for (int c = 73; c < 93; ++c)
                if (line[c] >= '0' && line[c] <= '9') number = number * 10 + (line[c] - '0');
            sqlite3_bind_double(lookup, 1, number);
            while (sqlite3_step(lookup) == SQLITE_ROW) {
                sum += sqlite3_column_double(lookup, 0) + sqlite3_column_double(lookup, 1);
                ++found;
            }
            sqlite3_reset(lookup);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(lookup);
    if (found != details) state.SkipWithError("not every item was found");
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

// The machine is shared: each figure is the fastest of five repetitions,
// the one least disturbed.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void Configure(benchmark::internal::Benchmark* b, int details) {
    b->Arg(details)->Unit(benchmark::kMillisecond)->Iterations(details == MostDetails ? 3 : 100)->Repetitions(5);
    b->ComputeStatistics("min", Fastest)->ReportAggregatesOnly();
}
BENCHMARK(BM_Return)->Apply([](auto* b) { Configure(b, 1000); });
BENCHMARK(BM_Return)->Apply([](auto* b) { Configure(b, MostDetails); });
BENCHMARK(BM_FilePass)->Apply([](auto* b) { Configure(b, 1000); });
BENCHMARK(BM_FilePass)->Apply([](auto* b) { Configure(b, MostDetails); });
BENCHMARK(BM_Floor)->Apply([](auto* b) { Configure(b, MostDetails); });

// Prints, after the run, each reading beside its file pass, the cost of
// 100,000 details against 1,000, and the memory of the repeated readings.
class ReturnReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.aggregate_name == "min") times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const int details : {1000, MostDetails}) {
            const double read = Time("BM_Return", details), pass = Time("BM_FilePass", details);
            std::printf("%6d details: %.1f ms, %.0f details/s; file pass alone %.1f ms\n", details, read,
                        read > 0 ? details / (read / 1000) : 0, pass);
        }
        const double floor = Time("BM_Floor", MostDetails);
        if (floor > 0)
            std::printf("100,000 details: %.1f ms against the floor's %.1f ms (parse and one prepared lookup), "
                        "ratio %.2f (at most 2)\n",
                        Time("BM_Return", MostDetails), floor, Time("BM_Return", MostDetails) / floor);
        const double small = Time("BM_Return", 1000), large = Time("BM_Return", MostDetails);
        if (small > 0) std::printf("100,000 details cost %.1f times 1,000 details (at most 110)\n", large / small);
        for (const auto& [name, memory] : Memory)
            std::printf("%s: resident %.1f MB after the first reading, %.1f MB after the second, %.1f MB after the last\n",
                        name.c_str(), memory.first, memory.second, memory.last);
    }

private:
    double Time(const char* name, int details) const {
        const auto it = times_.find(std::string(name) + "/" + std::to_string(details));
        return it == times_.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    ReturnReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
