#pragma once
// Runs every routine of an engine. Owns the coroutine frames; the frame loop calls Resume once
// per frame after Update. A routine that throws (a missing reference, say) ends with one log
// line; the others go on.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace nb {

class Component;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `r` for `owner`, running it at once to its first wait. Returns 0 if it already ended.
    RoutineId Start(Component& owner, Routine r, std::string name = {});
    /// Resumes every routine whose wait is over. Called once per frame.
    void ResumeDue();
    void Stop(RoutineId id);
    void StopNamed(const Component& owner, const std::string& name);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const;
    std::size_t CountFor(const Component& owner) const;

    const Clock& clock() const { return clock_; }

    // Used by the awaitables.
    RoutineId StartChild(Routine::HandleType parent, Routine::HandleType child);

    /// Called when `owner` is about to die: its routines must not outlive it.
    void OwnerGone(const Component& owner) { StopAll(owner); }

  private:
    struct Entry {
        Routine::HandleType handle;
        RoutineId id = 0;
        Handle owner;
        const HandleTable* table = nullptr;
        std::string name;
        bool stopped = false;
    };
    /// Runs one step of a routine; returns false once it has ended (or failed).
    bool Step(Entry& e);
    RoutineId Launch(std::unique_ptr<Entry> e);
    void Report(const Entry& e, const std::string& what) const;
    bool Due(const Routine::promise_type& p) const;
    void Sweep();

    const Clock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> incoming_;  // started while ResumeDue walks entries_
    RoutineId nextId_ = 1;
    int walking_ = 0;
    RoutineId running_ = 0;
};

}  // namespace nb
