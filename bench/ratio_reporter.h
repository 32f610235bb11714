// Console reporter that also keeps one time per benchmark for the ratio rows: the
// median of the repetitions when --benchmark_repetitions is given (whether or not the
// single runs are reported), else the single run's time. Ratios are ours / reference of
// those times (CPU time per iteration). A pair one side of which did not run prints a
// row that says so instead of no row at all.
// Rows read: "ratio <ours> / <reference> = <ratio> (<ours ns> ns / <reference ns> ns)";
// bench/run_all.sh gathers them from every program into one table.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: their escapes would start the rows a script reads.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.error_occurred) {
                errors_[name] = r.error_message;
                continue;
            }
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") median_[name] = r.GetAdjustedCPUTime() * to_ns(r.time_unit);
            } else {
                single_[name] = r.GetAdjustedCPUTime() * to_ns(r.time_unit);  // the last repetition when repeated
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Time of a benchmark (ns per iteration), or a negative value when it did not run.
    double time_of(const std::string& name) const {
        if (auto m = median_.find(name); m != median_.end()) return m->second;
        if (auto s = single_.find(name); s != single_.end()) return s->second;
        return -1.0;
    }
    void ratio(const std::string& ours, const std::string& ref) const {
        const double a = time_of(ours), b = time_of(ref);
        if (a >= 0 && b > 0) {
            std::printf("ratio %s / %s = %.2f (%.1f ns / %.1f ns)\n", ours.c_str(), ref.c_str(), a / b, a, b);
            return;
        }
        // Filtered out is not a fault; an error is.
        const std::string& missing = a < 0 ? ours : ref;
        auto e = errors_.find(missing);
        if (e != errors_.end())
            std::printf("ratio %s / %s = none (%s failed: %s)\n", ours.c_str(), ref.c_str(), missing.c_str(),
                        e->second.c_str());
    }

private:
    static double to_ns(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
    std::map<std::string, double> median_, single_;
    std::map<std::string, std::string> errors_;
};
