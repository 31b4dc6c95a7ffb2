// SPDX-License-Identifier: MIT
// A console report that also hands each case's figures on, for a line of comparison printed last.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include <unistd.h>

namespace kovalt::bench {

//! Prints as the console does, and gives `take` each case's run: its own when it is not repeated,
//! else the median of its repetitions; failed runs are left out.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((single || median) && !run.error_occurred)
                take(run);
        }
    }

protected:
    virtual void take(const Run& run) = 0;
};

} // namespace kovalt::bench
