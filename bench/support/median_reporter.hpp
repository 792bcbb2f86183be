#pragma once

// A console reporter that also keeps, per benchmark, its median run (or its
// one run without repetitions) as nanoseconds per unit of work, for the
// benchmarks that print their own side-by-side ratios in Finalize.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // `unitsPerIteration`: how many units of work one iteration does.
    explicit MedianReporter(double unitsPerIteration) : units_(unitsPerIteration) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanoseconds_[run.run_name.function_name] = seconds * 1e9 / units_;
        }
    }

protected:
    // Nanoseconds per unit of the benchmark named `name`, or nullptr if it
    // did not run.
    const double* nanoseconds(const std::string& name) const {
        const auto found = nanoseconds_.find(name);
        return found == nanoseconds_.end() ? nullptr : &found->second;
    }

private:
    double units_;
    std::map<std::string, double> nanoseconds_;
};

} // namespace bench
