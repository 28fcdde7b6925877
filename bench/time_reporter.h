#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace hoarvale::bench {

// Prints the usual table and keeps each benchmark's time per iteration, so that ratios can be printed after it. With
// repetitions the median stands for the benchmark; without, its single measurement does.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles_[name] = run.GetAdjustedRealTime();
        }
    }

    // The first benchmark's time over the second's; none when either did not run.
    std::optional<double> Ratio(const std::string &name, const std::string &against) const
    {
        const std::optional<double> time = Time(name);
        const std::optional<double> base = Time(against);
        if (!time || !base || *base <= 0)
            return std::nullopt;
        return *time / *base;
    }

private:
    std::optional<double> Time(const std::string &name) const
    {
        for (const auto *times : {&medians_, &singles_})
            if (const auto found = times->find(name); found != times->end())
                return found->second;
        return std::nullopt;
    }

    std::map<std::string, double> singles_;
    std::map<std::string, double> medians_;
};

}  // namespace hoarvale::bench
