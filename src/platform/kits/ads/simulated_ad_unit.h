#pragma once
// One ad slot of a simulated network: asked to load, it waits its delay and then fills or not
// by a seeded draw. Shared by both networks so that they fill the same way.
#include <cstdint>
#include <random>

namespace nb {

class SimulatedAdUnit {
  public:
    enum class State { Idle, Loading, Ready };

    /// Starts (or restarts) a load that settles after `delay` real seconds.
    void Load(float delay) {
        state_ = State::Loading;
        wait_ = delay;
    }
    /// Advances a running load; true on the tick it becomes ready. A load that does not
    /// fill goes idle, or loads again when `retry` is set.
    bool Tick(float dt, float fillRate, float delay, bool retry, std::mt19937_64& rng) {
        if (state_ != State::Loading) return false;
        wait_ -= dt;
        if (wait_ > 0) return false;
        if (Draw(rng) < fillRate) {
            state_ = State::Ready;
            return true;
        }
        ++noFills_;
        if (retry)
            Load(delay);
        else
            state_ = State::Idle;
        return false;
    }
    /// Uses the loaded ad up.
    void Consume() { state_ = State::Idle; }
    bool Ready() const { return state_ == State::Ready; }
    /// True once, after the first load that did not fill (a network that never fills says
    /// so one time, not every retry).
    bool TakeFirstNoFill() {
        if (noFills_ == 0 || noFillTold_) return false;
        noFillTold_ = true;
        return true;
    }
    State state() const { return state_; }

    /// A uniform number in [0, 1) that is the same for the same seed on every platform.
    static float Draw(std::mt19937_64& rng) { return static_cast<float>(rng() >> 40) * 0x1.0p-24f; }

  private:
    State state_ = State::Idle;
    float wait_ = 0;
    int noFills_ = 0;
    bool noFillTold_ = false;
};

}  // namespace nb
