#pragma once

// A console reporter that keeps, per benchmark, every repetition's time as
// nanoseconds per unit of work, for the benchmarks that print their own
// side-by-side ratios in Finalize; and the start that runs such a suite
// interleaved.
//
// On a shared machine the load moves between one benchmark and the next, so
// a suite that ran all of one side's repetitions before the other's would
// compare two different machines. run_interleaved therefore turns on Google
// Benchmark's random interleaving (every repetition of every benchmark in a
// shuffled order) with five repetitions unless the command line says
// otherwise, and the ratio a suite prints is the median, over repetitions,
// of one side's time over the other's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double median_of(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // `unitsPerIteration`: how many units of work one iteration does;
    // `cpuTime`: keep the process's CPU time rather than the wall clock's
    // (for suites whose work is all on the calling thread, which other
    // programs on a busy machine then disturb less).
    explicit MedianReporter(double unitsPerIteration, bool cpuTime = false)
        : units_(unitsPerIteration), cpuTime_(cpuTime) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double time = cpuTime_ ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const double seconds = time / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string& args = run.run_name.args;
            nanoseconds_[run.run_name.function_name + (args.empty() ? "" : "/" + args)].push_back(seconds * 1e9 /
                                                                                                  units_);
        }
    }

protected:
    // The median nanoseconds per unit of the benchmark named `name` (with
    // its arguments, "BM_Read/1"), or nullptr if it did not run.
    const double* nanoseconds(const std::string& name) {
        const auto found = nanoseconds_.find(name);
        if (found == nanoseconds_.end())
            return nullptr;
        medians_[name] = median_of(found->second);
        return &medians_[name];
    }

    // The median over repetitions of ours / peer, pairing the i-th
    // repetition of each (with random interleaving, two runs made at
    // unrelated moments, so neither side always meets the same load); 0 if
    // either did not run.
    double median_ratio(const std::string& ours, const std::string& peer) const {
        return median_of(ratios(ours, peer));
    }

    // The smallest and the largest of those ratios, "0.93-1.08", for the
    // spread beside the median; "-" if either did not run.
    std::string ratio_spread(const std::string& ours, const std::string& peer) const {
        const std::vector<double> r = ratios(ours, peer);
        if (r.empty())
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(r.begin(), r.end()),
                      *std::max_element(r.begin(), r.end()));
        return text;
    }

private:
    // ours / peer, repetition by repetition.
    std::vector<double> ratios(const std::string& ours, const std::string& peer) const {
        const auto a = nanoseconds_.find(ours);
        const auto b = nanoseconds_.find(peer);
        std::vector<double> r;
        if (a == nanoseconds_.end() || b == nanoseconds_.end())
            return r;
        for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i)
            r.push_back(a->second[i] / b->second[i]);
        return r;
    }

    double units_;
    bool cpuTime_;
    std::map<std::string, std::vector<double>> nanoseconds_;
    std::map<std::string, double> medians_;
};

// benchmark::Initialize with random interleaving and five repetitions
// unless the command line sets them, then the run through `reporter`.
// Returns main's exit status.
inline int run_interleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(),
                           [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=5";
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
