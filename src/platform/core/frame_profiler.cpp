/*
 * Gathers times per frame and turns them into means, maxima and 99th percentiles. Times pile up in
 * frame_ while a frame runs; EndFrame moves each row into its histogram and clears frame_ for the
 * next. The statistics read only the histograms, so time added since the last EndFrame does not
 * show in Report.
 */
#include "platform/core/frame_profiler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace nb {

// Leaves the enabled flag as it was.
void FrameProfiler::Reset() {
    frames_ = 0;
    frame_.fill(0);
    phaseUsed_.fill(false);
    rows_.fill({});
}

void FrameProfiler::AddPhase(FramePhase phase, double ms) {
    frame_[PhaseRow(phase)] += ms;
    phaseUsed_[static_cast<std::size_t>(phase)] = true;
}

void FrameProfiler::Commit(std::size_t row, double ms) {
    Histogram& h = rows_[row];
    int bin = 0;
    // The log turns a time into a count of 4% steps above kMinMs: 0.001 ms is twice kMinMs, ln 2 /
    // ln 1.04 is about 17.7, so it lands in bin 18. Smaller times skip the log, which would be
    // negative, or minus infinity for 0.
    if (ms >= kMinMs) bin = 1 + static_cast<int>(std::log(ms / kMinMs) / std::log(kRatio));
    // Times past the last edge share the top bin; sum and max still take them exactly.
    ++h.bins[static_cast<std::size_t>(std::clamp(bin, 0, kBins - 1))];
    h.sum += ms;
    h.max = std::max(h.max, ms);
}

void FrameProfiler::EndFrame(double frameMs) {
    frame_[kFrameRow] = frameMs;
    // Rows with no time are committed as 0 too, so each histogram holds frames_ samples, which
    // RowStats relies on when it divides.
    for (std::size_t r = 0; r < kRows; ++r) Commit(r, frame_[r]);
    frame_.fill(0);
    ++frames_;
}

FrameProfiler::Stats FrameProfiler::RowStats(std::size_t row) const {
    const Histogram& h = rows_[row];
    Stats s;
    s.frames = frames_;
    if (frames_ == 0) return s;
    s.meanMs = h.sum / static_cast<double>(frames_);
    s.maxMs = h.max;
    // The upper edge of the bin the 99th percentile falls in (never above the largest sample).
    const auto wanted = static_cast<std::uint64_t>(std::ceil(0.99 * static_cast<double>(frames_)));
    // Counts up from the fastest bin: with 150 frames, wanted is 149.
    std::uint64_t seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += h.bins[static_cast<std::size_t>(b)];
        if (seen >= wanted) {
            // If every sample is 0.001 ms, bin 18 ends near 0.00101, and the cap brings the result
            // back to 0.001.
            s.p99Ms = b == 0 ? std::min(kMinMs, h.max) : std::min(kMinMs * std::pow(kRatio, b), h.max);
            break;
        }
    }
    return s;
}

std::string FrameProfiler::Report() const {
    std::string out =
        fmt::format("{:<24}{:>10}{:>10}   over {} frames\n", "frame phase", "mean ms", "p99 ms", frames_);
    auto line = [&](std::string_view name, const Stats& s) {
        out += fmt::format("{:<24}{:>10.3f}{:>10.3f}\n", name, s.meanMs, s.p99Ms);
    };
    for (int i = 2; i <= kFrameStepCount; ++i) {
        const auto step = static_cast<FrameStep>(i);
        line(fmt::format("{:>2} {}", i, FrameStepName(step)), StepStats(step));
    }
    // Phases whose hooks never took measurable time (no work of their own) stay out.
    out += "systems and services by phase, all steps:\n";
    for (int i = 0; i < kFramePhaseCount; ++i) {
        const auto phase = static_cast<FramePhase>(i);
        if (phaseUsed_[static_cast<std::size_t>(i)] && rows_[PhaseRow(phase)].max >= kMinMs)
            line("   " + std::string(FramePhaseName(phase)), PhaseStats(phase));
    }
    line("whole frame", FrameStats());
    return out;
}

}  // namespace nb
