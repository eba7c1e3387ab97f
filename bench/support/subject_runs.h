// What the benchmarks make of their runs: medians, and for the first-frame
// benchmarks each subject (the program or a floor) with its runs and the
// per-run ratios of one subject to another.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace bench_support {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename Run>
struct Subject {
    const char* Name;
    std::string Program;
    unsigned long Probe;  // the colour its probe pixel ends at
    std::vector<Run> Runs;
};

template <typename Run>
std::vector<double> Field(const std::vector<Run>& runs, double (*get)(const Run&)) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(get(run));
    return values;
}

// The figures every first-frame run has.
template <typename Run>
double FirstFrame(const Run& r) {
    return r.FirstFrameMs;
}
template <typename Run>
double PeakRss(const Run& r) {
    return static_cast<double>(r.PeakRssKiB);
}

// The median of per-run ratios a / b, run by run.
template <typename Run>
double PairwiseRatio(const Subject<Run>& a, const Subject<Run>& b, double (*get)(const Run&)) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.Runs.size(); ++i) ratios.push_back(get(a.Runs[i]) / get(b.Runs[i]));
    return Median(ratios);
}

}  // namespace bench_support
