// The frame profiler's figures: means and 99th percentiles from known samples, and the rows a
// real engine frame fills.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

using namespace nb;

namespace {

TEST(FrameProfiler, mean_and_p99_of_known_frame_times) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        // Expected milliseconds. p99 is the sample at 99% of the sorted list, the 990th of 1000 or
        // the 99th of 100.
        double mean, p99;
    };
    std::vector<double> ramp;
    // 0.01 to 10 ms in even steps: the mean is 0.01 * 1001 / 2 = 5.005 and the 990th sample is
    // 9.9.
    for (int i = 1; i <= 1000; ++i) ramp.push_back(i * 0.01);
    std::vector<double> spike(99, 1.0);
    // The mean is (99 + 50) / 100 = 1.49, while the 99th sorted sample is still 1.0.
    spike.push_back(50.0);
    std::vector<double> twoSpikes(98, 1.0);
    // Now the 99th sorted sample is the smaller spike, 40, and the mean is (98 + 90) / 100 = 1.88.
    twoSpikes.insert(twoSpikes.end(), {40.0, 50.0});
    const std::vector<Case> cases = {
        {"steady", std::vector<double>(200, 2.0), 2.0, 2.0},
        {"ramp 0.01..10 ms", ramp, 5.005, 9.9},
        {"one spike in a hundred stays out of p99", spike, 1.49, 1.0},
        {"two spikes in a hundred reach p99", twoSpikes, 1.88, 40.0},
        {"all zero", std::vector<double>(10, 0.0), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A new profiler for each case, so no samples carry over.
        FrameProfiler p;
        p.SetEnabled(true);
        for (double ms : c.frames) {
            p.AddStep(FrameStep::Update, ms);
            // Closes the frame that the step time was added to. Both get the same figure, so one
            // expected mean serves the step and the whole frame.
            p.EndFrame(ms);
        }
        const auto s = p.StepStats(FrameStep::Update);
        EXPECT_EQ(s.frames, static_cast<std::int64_t>(c.frames.size())) << c.name;
        // The mean has to be nearly exact, so it cannot come from the histogram bins. The fixed
        // part of the tolerance leaves room when the mean is 0.
        EXPECT_NEAR(s.meanMs, c.mean, 1e-9 + c.mean * 1e-9) << c.name;
        // Histogram bins are about 4% wide; p99 is the upper edge of its bin.
        EXPECT_GE(s.p99Ms, c.p99 * 0.999) << c.name;
        // The tiny constant keeps the bound above 0 in the all-zero case, where 5% of nothing
        // allows no rounding.
        EXPECT_LE(s.p99Ms, c.p99 * 1.05 + 1e-12) << c.name;
        EXPECT_NEAR(p.FrameStats().meanMs, c.mean, 1e-9 + c.mean * 1e-9) << c.name;
    }
}

TEST(FrameProfiler, an_engine_frame_fills_steps_and_the_phases_that_worked) {
    Engine engine;
    // Without a physics system the Physics phase would have no work to time.
    engine.activeScene().System<PhysicsWorld>();
    engine.profiler().SetEnabled(true);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    const FrameProfiler& p = engine.profiler();
    EXPECT_EQ(p.frames(), 30);
    EXPECT_GT(p.StepStats(FrameStep::FixedSteps).meanMs, 0);
    EXPECT_GT(p.PhaseStats(FramePhase::Physics).meanMs, 0);
    // Physics runs inside the fixed steps.
    EXPECT_LE(p.PhaseStats(FramePhase::Physics).meanMs, p.StepStats(FrameStep::FixedSteps).meanMs);
    // The times nest: the phase fits in its step and the step in the whole frame, so their means
    // must keep that order.
    EXPECT_GE(p.FrameStats().meanMs, p.StepStats(FrameStep::FixedSteps).meanMs);
    const std::string table = p.Report();
    // Step rows start with a number padded to two places, and phase rows are indented in its
    // stead.
    for (const char* row :
         {" 2 Input", " 3 Fixed steps", "10 Render", "   Physics", "whole frame", "over 30 frames"})
        EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
    EXPECT_EQ(table.find("Navigation"), std::string::npos) << "no navigation system ran\n" << table;
}

TEST(FrameProfiler, records_nothing_while_disabled) {
    Engine engine;
    engine.activeScene().System<PhysicsWorld>();
    // The profiler is never switched on here, so even frames with real physics work must leave its
    // counters at zero.
    for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.profiler().frames(), 0);
    EXPECT_EQ(engine.profiler().PhaseStats(FramePhase::Physics).meanMs, 0);
}

}  // namespace
