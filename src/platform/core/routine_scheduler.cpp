/*
 * Keeps coroutine frames in entries and steps each one when the wait stored in its promise is
 * over. An awaitable writes the wake condition into the promise, ResumeDue tests it through Due
 * once per pass, and Step resumes the frame. New entries go to incoming_ and stopped ones are only
 * flagged; Sweep later frees the flagged frames and merges the lists. Sweep runs only while
 * nothing is walking or stepping, which keeps the walk's indices and the executing frame valid.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace nb {

// Entries hold bare coroutine handles, so the frames must be destroyed by hand. Flagged entries
// still have theirs, because Sweep destroys a frame and erases its entry together.
RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) e->handle.destroy();
    for (auto& e : incoming_) e->handle.destroy();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine r, std::string name) {
    auto h = r.Release();
    if (!h) return 0;
    auto e = std::make_unique<Entry>();
    e->handle = h;
    // The owner is kept as a handle and not a pointer, so Report can still ask the table about it
    // after the component has died.
    e->owner = owner.handle();
    e->table = owner.handleTable();
    e->name = std::move(name);
    return Launch(std::move(e));
}

RoutineId RoutineScheduler::StartChild(Routine::HandleType parent, Routine::HandleType child) {
    if (!child) return 0;
    const RoutineId parentId = parent.promise().id;
    auto e = std::make_unique<Entry>();
    e->handle = child;
    // The child takes over its parent's owner, so StopAll on that component reaches it too. Both
    // lists are searched because a parent still in its first step is in incoming_.
    for (auto* list : {&entries_, &incoming_}) {
        for (auto& p : *list) {
            if (p->id == parentId) {
                e->owner = p->owner;
                e->table = p->table;
            }
        }
    }
    return Launch(std::move(e));
}

RoutineId RoutineScheduler::Launch(std::unique_ptr<Entry> e) {
    e->id = nextId_++;
    e->handle.promise().scheduler = this;
    e->handle.promise().id = e->id;
    // The reference stays good when incoming_ grows during the step, since the vector moves only
    // the unique_ptrs and not the entries.
    Entry& ref = *e;
    // Listed before its first step so that Stop calls made from inside it find it.
    incoming_.push_back(std::move(e));
    const bool alive = Step(ref);
    if (!alive) ref.stopped = true;
    const RoutineId id = alive ? ref.id : 0;
    // A nested launch, made from inside a routine or during the walk, leaves the clean-up to the
    // outermost caller.
    if (walking_ == 0 && running_ == 0) Sweep();
    return id;
}

bool RoutineScheduler::Step(Entry& e) {
    // Steps nest when a routine starts another, so the outer id is put back afterwards. Otherwise
    // running_ would be 0 while the outer frame still executes, and a Stop could destroy it.
    const RoutineId previous = running_;
    running_ = e.id;
    // Cleared so that an old condition cannot carry over; a suspension that sets no wake kind is
    // due on the next pass.
    e.handle.promise().wake = Routine::WakeKind::Now;
    e.handle.resume();
    running_ = previous;
    auto& p = e.handle.promise();
    // The promise caught the exception and the coroutine went to its final suspend, so resume
    // returned normally. It is rethrown here only to get its text, and false makes the caller flag
    // the entry.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            Report(e, ex.what());
        } catch (...) {
            Report(e, "unknown error");
        }
        return false;
    }
    return !e.handle.done() && !e.stopped;
}

void RoutineScheduler::Report(const Entry& e, const std::string& what) const {
    const Object* owner = e.table ? e.table->Resolve(e.owner) : nullptr;
    const auto* c = dynamic_cast<const Component*>(owner);
    Log::Warning(fmt::format("Routine{} of {} abandoned: {}", e.name.empty() ? "" : " '" + e.name + "'",
                             c ? DescribeComponent(*c) : std::string("a destroyed component"), what));
}

bool RoutineScheduler::Due(const Routine::promise_type& p) const {
    using K = Routine::WakeKind;
    switch (p.wake) {
        case K::Now:
            return true;
        case K::Scaled:
            // The frame test makes even Wait(0) last until a later frame. The small tolerance
            // keeps rounding in the clock from costing an extra frame: with until 2.5, a time of
            // 2.4999999995 is enough.
            return clock_.frameCount > p.afterFrame && clock_.time + 1e-9 >= p.until;
        case K::Realtime:
            return clock_.frameCount > p.afterFrame && clock_.unscaledTime + 1e-9 >= p.until;
        case K::Frame:
            return clock_.frameCount > p.afterFrame;
        case K::Predicate:
            return clock_.frameCount > p.afterFrame && p.predicate && p.predicate();
        case K::Child:
            // A parent is listed before its child, so when the child ends during a pass the parent
            // has already been checked and resumes on the next one.
            return !IsRunning(p.child);
    }
    return true;
}

void RoutineScheduler::ResumeDue() {
    for (auto& e : incoming_) entries_.push_back(std::move(e));
    incoming_.clear();
    ++walking_;
    // Routines started during this walk go to incoming_, so entries_ keeps its size and they are
    // first checked on the next pass.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.stopped) continue;
        bool due;
        try {
            // Due may call a WaitUntil predicate, which is user code. If it throws a
            // std::exception, only this routine ends.
            due = Due(e.handle.promise());
        } catch (const std::exception& ex) {
            Report(e, ex.what());
            e.stopped = true;
            continue;
        }
        if (due && !Step(e)) e.stopped = true;
    }
    --walking_;
    Sweep();
}

void RoutineScheduler::Sweep() {
    auto sweep = [](std::vector<std::unique_ptr<Entry>>& list) {
        for (auto& e : list) {
            if (e->stopped) e->handle.destroy();
        }
        std::erase_if(list, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
    };
    sweep(entries_);
    sweep(incoming_);
    // Survivors are appended in launch order, which keeps parents ahead of their children.
    if (walking_ == 0) {
        for (auto& e : incoming_) entries_.push_back(std::move(e));
        incoming_.clear();
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    if (id == 0) return;
    for (auto* list : {&entries_, &incoming_}) {
        for (auto& e : *list) {
            // Only flagged here, since a routine may stop itself and destroying an executing
            // coroutine is undefined. Step sees the flag when the frame next suspends.
            if (e->id == id) e->stopped = true;
        }
    }
    if (walking_ == 0 && running_ == 0) Sweep();
}

void RoutineScheduler::StopNamed(const Component& owner, const std::string& name) {
    for (auto* list : {&entries_, &incoming_}) {
        for (auto& e : *list) {
            if (e->owner == owner.handle() && e->name == name) e->stopped = true;
        }
    }
    if (walking_ == 0 && running_ == 0) Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto* list : {&entries_, &incoming_}) {
        for (auto& e : *list) {
            if (e->owner == owner.handle()) e->stopped = true;
        }
    }
    if (walking_ == 0 && running_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id == 0) return false;
    for (auto* list : {&entries_, &incoming_}) {
        for (auto& e : *list) {
            // A flagged entry counts as ended even before its frame is freed. Ids are handed out
            // in rising order, so the id of a finished routine does not come to mean a newer one.
            if (e->id == id) return !e->stopped;
        }
    }
    return false;
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto* list : {&entries_, &incoming_})
        for (auto& e : *list)
            if (!e->stopped) ++n;
    return n;
}

std::size_t RoutineScheduler::CountFor(const Component& owner) const {
    std::size_t n = 0;
    for (auto* list : {&entries_, &incoming_})
        for (auto& e : *list)
            if (!e->stopped && e->owner == owner.handle()) ++n;
    return n;
}

// --- awaitables -------------------------------------------------------------------------------

bool Routine::await_suspend(HandleType parent) {
    RoutineScheduler* s = parent.promise().scheduler;
    // Release hands the frame to the scheduler, so the awaited Routine object will not destroy it
    // as well. A child that fails is logged, and the parent carries on without seeing the
    // exception.
    const RoutineId child = s->StartChild(parent, Release());
    if (child == 0) return false;  // finished at once: the parent goes straight on
    parent.promise().wake = WakeKind::Child;
    parent.promise().child = child;
    return true;
}

void Wait::await_suspend(Routine::HandleType h) const {
    auto& p = h.promise();
    const Clock& c = p.scheduler->clock();
    p.wake = Routine::WakeKind::Scaled;
    // The end is an absolute time: 0.5 seconds awaited at time 2.0 gives 2.5.
    p.until = c.time + static_cast<double>(seconds);
    p.afterFrame = c.frameCount;
}

void WaitRealtime::await_suspend(Routine::HandleType h) const {
    auto& p = h.promise();
    const Clock& c = p.scheduler->clock();
    p.wake = Routine::WakeKind::Realtime;
    p.until = c.unscaledTime + static_cast<double>(seconds);
    p.afterFrame = c.frameCount;
}

void NextFrame::await_suspend(Routine::HandleType h) const {
    auto& p = h.promise();
    p.wake = Routine::WakeKind::Frame;
    p.afterFrame = p.scheduler->clock().frameCount;
}

void WaitUntil::await_suspend(Routine::HandleType h) {
    auto& p = h.promise();
    p.wake = Routine::WakeKind::Predicate;
    // The predicate moves into the promise, so a WaitUntil object serves for one await, unlike
    // Wait. An empty predicate is never due.
    p.predicate = std::move(pred);
    p.afterFrame = p.scheduler->clock().frameCount - 1;  // may resume on the same frame's pass
}

}  // namespace nb
