#pragma once
// What the benches share: a job and its floor measured round after round
// in one process, each round running the one right after the other, so
// that both see the same machine; the ratios printed are the fastest and
// the median of the rounds' own ratios, of the CPU time each took, which
// a machine busy with other work changes less than the time on the clock.
// Also the machine's load while the bench ran, and the resident memory at
// a job's peak.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

constexpr int Rounds = 5;

// Registers each size of a job and of its floor, in rounds: the job, then
// its floor, size by size, five times over.
template <typename Configure>
void RegisterRounds(const char* job, void (*jobFunction)(benchmark::State&), const char* floor,
                    void (*floorFunction)(benchmark::State&), std::initializer_list<int> sizes, Configure configure) {
    for (int round = 1; round <= Rounds; ++round)
        for (int size : sizes) {
            for (auto [name, function] : {std::pair{job, jobFunction}, std::pair{floor, floorFunction}}) {
                auto* b = benchmark::RegisterBenchmark(name, function)->Args({size, round})->ArgNames({"n", "round"});
                b->Unit(benchmark::kMillisecond);
                configure(b, size);
            }
        }
}

// Registers one job at one size for a single round, as a pass whose time
// is read alone or a run measured only for its peak.
inline void RegisterOnce(const char* name, void (*function)(benchmark::State&), int size, int iterations) {
    benchmark::RegisterBenchmark(name, function)
        ->Args({size, 1})
        ->ArgNames({"n", "round"})
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

inline std::string ProcStatus(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return line.substr(line.find(':') + 1);
    return {};
}

// Resident megabytes now, and at the peak since the last ResetPeak.
inline double Kilobytes(const char* key) {
    const std::string value = ProcStatus(key);
    return value.empty() ? 0 : std::stod(value);
}
inline double ResidentMb() { return Kilobytes("VmRSS") / 1024; }
inline double PeakResidentMb() { return Kilobytes("VmHWM") / 1024; }
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline std::string LoadAverage() {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The rounds' times of every job by its name and size, and the ratios of
// a job to its floor when the run ends.
class RoundsReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a file gets the plain table.
    RoundsReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), startLoad_(LoadAverage()) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) {
                failed_ = true;
                continue;
            }
            const std::string& args = run.run_name.args;  // "n:SIZE/round:R"
            const int size = std::stoi(args.substr(2));
            times_[run.run_name.function_name][size].push_back(run.GetAdjustedCPUTime());
        }
    }

    // Min and median of the job's time, its floor's, and their ratio round by round.
    void PrintRatio(const std::string& job, const std::string& floor, int size, const char* unit, double target) const {
        const std::vector<double> a = Times(job, size), b = Times(floor, size);
        if (a.empty() || a.size() != b.size()) return;
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
        std::printf("%8d %s: CPU %.1f ms (median %.1f), floor %.1f ms (median %.1f); ratio min %.2f, median %.2f (at most %.1f)\n",
                    size, unit, Min(a), Median(a), Min(b), Median(b), Min(ratios), Median(ratios), target);
    }

    // How much more a job costs at the larger size, min and median of the rounds.
    void PrintGrowth(const std::string& job, int small, int large, double target) const {
        const std::vector<double> a = Times(job, small), b = Times(job, large);
        if (a.empty() || a.size() != b.size()) return;
        std::vector<double> growth;
        for (size_t i = 0; i < a.size(); ++i) growth.push_back(b[i] / a[i]);
        std::printf("%d costs %.2f times %d (median %.2f; at most %.1f)\n", large, Min(growth), small, Median(growth),
                    target);
    }

    // Whether a run failed: a floor that did not do the job's work, or a job that did not do its own.
    bool Failed() const { return failed_; }

    void PrintLoad() const {
        std::printf("load average at the start %s, at the end %s%s\n", startLoad_.c_str(), LoadAverage().c_str(),
                    failed_ ? "; SOME RUNS FAILED" : "");
    }

    static double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

protected:
    // The rounds' CPU times of a job at a size, in milliseconds.
    std::vector<double> Times(const std::string& job, int size) const {
        const auto j = times_.find(job);
        if (j == times_.end()) return {};
        const auto s = j->second.find(size);
        return s == j->second.end() ? std::vector<double>() : s->second;
    }

private:
    std::string startLoad_;
    bool failed_ = false;
    std::map<std::string, std::map<int, std::vector<double>>> times_;
};
