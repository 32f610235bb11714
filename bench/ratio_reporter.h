// Console reporter that also keeps one time per benchmark for the ratio rows: the
// median of the repetitions when --benchmark_repetitions is given, else the single
// run's time. Ratios are ours / reference of those times (CPU time per iteration).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") median_[name] = r.GetAdjustedCPUTime();
            } else {
                single_[name] = r.GetAdjustedCPUTime();   // the last repetition when repeated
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
        if (a >= 0 && b > 0) std::printf("ratio %-34s / %-34s = %6.2f\n", ours.c_str(), ref.c_str(), a / b);
    }

private:
    std::map<std::string, double> median_, single_;
};
