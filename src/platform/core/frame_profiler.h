#pragma once
// Where a frame's time goes: each step of the frame, each phase of systems and services, and
// the whole frame, as mean and 99th percentile over the run. Always compiled in; while
// disabled a timer costs one branch. While enabled, nothing is allocated per frame: each row
// sums its frame's time, then adds it to a fixed log-spaced histogram (about 4% wide bins).
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/core/frame_order.h"

namespace nb {

class FrameProfiler {
  public:
    /// Mean and 99th percentile of one row's per-frame milliseconds.
    struct Stats {
        double meanMs = 0;
        double p99Ms = 0;
        double maxMs = 0;
        std::int64_t frames = 0;
    };

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    /// Forgets every sample.
    void Reset();

    /// Adds `ms` to the current frame's total of a step, or of a phase's systems and services.
    void AddStep(FrameStep step, double ms) { frame_[StepRow(step)] += ms; }
    void AddPhase(FramePhase phase, double ms);
    /// Closes the frame: its whole time and each row's sum join the histograms.
    void EndFrame(double frameMs);

    Stats StepStats(FrameStep step) const { return RowStats(StepRow(step)); }
    Stats PhaseStats(FramePhase phase) const { return RowStats(PhaseRow(phase)); }
    Stats FrameStats() const { return RowStats(kFrameRow); }
    std::int64_t frames() const { return frames_; }
    /// The table `--profile` prints: steps, then the phases that did any work, then the frame.
    std::string Report() const;

    /// Times a scope into a step or phase row; does nothing while the profiler is disabled.
    class Scope {
      public:
        Scope(FrameProfiler& p, FrameStep step) : p_(p.enabled_ ? &p : nullptr), row_(StepRow(step)) {
            if (p_) start_ = std::chrono::steady_clock::now();
        }
        Scope(FrameProfiler& p, FramePhase phase)
            : p_(p.enabled_ ? &p : nullptr), row_(PhaseRow(phase)), phase_(true) {
            if (p_) start_ = std::chrono::steady_clock::now();
        }
        ~Scope() {
            if (!p_) return;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
            p_->frame_[row_] += ms;
            if (phase_) p_->phaseUsed_[row_ - kPhaseRow0] = true;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        FrameProfiler* p_;
        std::size_t row_;
        bool phase_ = false;
        std::chrono::steady_clock::time_point start_{};
    };

  private:
    // Rows: steps (the clock's stays empty), then phases, then the whole frame.
    static constexpr std::size_t kPhaseRow0 = kFrameStepCount;
    static constexpr std::size_t kFrameRow = kPhaseRow0 + kFramePhaseCount;
    static constexpr std::size_t kRows = kFrameRow + 1;
    // Bin 0 holds times under kMinMs; bin i >= 1 holds [kMinMs * r^(i-1), kMinMs * r^i).
    static constexpr int kBins = 480;
    static constexpr double kMinMs = 0.0005;
    static constexpr double kRatio = 1.04;

    static constexpr std::size_t StepRow(FrameStep s) { return static_cast<std::size_t>(s) - 1; }
    static constexpr std::size_t PhaseRow(FramePhase p) { return kPhaseRow0 + static_cast<std::size_t>(p); }
    void Commit(std::size_t row, double ms);
    Stats RowStats(std::size_t row) const;

    struct Histogram {
        std::array<std::uint32_t, kBins> bins{};
        double sum = 0;
        double max = 0;
    };
    bool enabled_ = false;
    std::int64_t frames_ = 0;
    std::array<double, kRows> frame_{};
    std::array<bool, kFramePhaseCount> phaseUsed_{};
    std::array<Histogram, kRows> rows_{};
};

}  // namespace nb
