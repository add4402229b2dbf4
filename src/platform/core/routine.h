#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartRoutine(Foo()); it runs
// at once up to its first co_await, then resumes between frames (after Update) when its wait
// is over. Routines belong to the component that started them and stop when its object is
// deactivated or destroyed, or on StopRoutine/StopAllRoutines; disabling the component does not
// stop them. Starting the same routine twice runs two copies.
//
//   co_await Wait(0.5f);          // scaled game time; never ends while the time scale is 0
//   co_await WaitRealtime(1.0f);  // real time
//   co_await NextFrame();
//   co_await WaitUntil([&] { return done; });
//   co_await OtherRoutine();      // runs it and waits until it has finished
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace nb {

class RoutineScheduler;

using RoutineId = std::uint64_t;

/// Return type of a routine function.
class Routine {
  public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    enum class WakeKind { Now, Scaled, Realtime, Frame, Predicate, Child };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineId id = 0;
        WakeKind wake = WakeKind::Now;
        double until = 0;
        std::int64_t afterFrame = -1;
        std::function<bool()> predicate;
        RoutineId child = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine frame (to the scheduler).
    HandleType Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine from another routine runs it as a child and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(HandleType parent);
    void await_resume() const noexcept {}

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    HandleType handle_{};
};

/// Wait a number of seconds of scaled game time. Also usable as a stored, reusable wait.
struct Wait {
    float seconds = 0;
    constexpr Wait() = default;
    constexpr explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Wait real seconds, ignoring the time scale.
struct WaitRealtime {
    float seconds = 0;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Resume on the first frame on which `pred` returns true (checked once per frame).
struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h);
    void await_resume() const noexcept {}
};

}  // namespace nb
