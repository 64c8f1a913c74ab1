#pragma once
// Every benchmark here is judged against a reference measured in the same run; this reporter keeps
// each benchmark's time (the median with --benchmark_repetitions, else the single run) and prints the
// ratios after the table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace BenchSupport {

enum class Clock { Wall, Cpu };

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a log holds plain lines ("ratio ..." from its first column).
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) mFromMedian.insert(name);
            if (median || (run.run_type == Run::RT_Iteration && !mFromMedian.count(name))) {
                mWall[name] = run.GetAdjustedRealTime();
                mCpu[name] = run.GetAdjustedCPUTime();
            }
            if (run.run_type == Run::RT_Iteration)
                for (const auto& [counter, value] : run.counters) mCounterSums[name][counter] += value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "ratio A / B = 1.23 (target <= 2.0) ok"; a target of 0 prints the ratio for information only.
    void PrintRatio(const std::string& what, const std::string& reference, double target = 0,
                    Clock clock = Clock::Wall) const {
        const auto& times = clock == Clock::Wall ? mWall : mCpu;
        auto a = times.find(what), b = times.find(reference);
        if (a == times.end() || b == times.end() || b->second <= 0) return;
        const double ratio = a->second / b->second;
        const char* kind = clock == Clock::Wall ? "" : " (cpu)";
        if (target > 0)
            std::printf("ratio %s / %s%s = %.2f (target <= %.1f) %s\n", what.c_str(), reference.c_str(), kind, ratio,
                        target, ratio <= target ? "ok" : "OVER TARGET");
        else
            std::printf("ratio %s / %s%s = %.2f\n", what.c_str(), reference.c_str(), kind, ratio);
    }

    // The sum of a user counter over a benchmark's runs (0 when it never reported one).
    double CounterSum(const std::string& name, const std::string& counter) const {
        auto run = mCounterSums.find(name);
        if (run == mCounterSums.end()) return 0;
        auto it = run->second.find(counter);
        return it == run->second.end() ? 0 : it->second;
    }
    std::vector<std::string> NamesWithCounter(const std::string& counter) const {
        std::vector<std::string> out;
        for (const auto& [name, counters] : mCounterSums)
            if (counters.count(counter)) out.push_back(name);
        return out;
    }

private:
    std::map<std::string, double> mWall, mCpu;
    std::set<std::string> mFromMedian;
    std::map<std::string, std::map<std::string, double>> mCounterSums;
};

// One ratio to print after the table: `what` against `reference`, both names as the table shows them.
struct Ratio {
    std::string what, reference;
    double target = 0;
    Clock clock = Clock::Wall;
};

// A benchmark program's main: runs what the command line selects, then prints the ratios.
inline int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio& r : ratios) reporter.PrintRatio(r.what, r.reference, r.target, r.clock);
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchSupport
