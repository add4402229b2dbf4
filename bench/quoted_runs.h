#pragma once
// Benchmarks that end with a summary print it from one run per benchmark: the median when
// --benchmark_repetitions steadies figures on a busy machine, else the single run.
#include <benchmark/benchmark.h>

namespace nb::bench {

inline bool QuotedRun(const benchmark::BenchmarkReporter::Run& r) {
    if (r.error_occurred) return false;
    const bool median =
        r.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate && r.aggregate_name == "median";
    if (r.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration && !median) return false;
    return median || r.repetitions <= 1;
}

/// A user counter of a run, 0 when the benchmark did not set it.
inline double Counter(const benchmark::BenchmarkReporter::Run& r, const char* name) {
    const auto it = r.counters.find(name);
    return it == r.counters.end() ? 0.0 : it->second.value;
}

}  // namespace nb::bench
