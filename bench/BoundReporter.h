#pragma once
// The console report of a benchmark run that also keeps each benchmark's
// time per iteration, in seconds, to print beside its bound.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BoundReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() /
                                              benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    std::map<std::string, double> seconds;
};
