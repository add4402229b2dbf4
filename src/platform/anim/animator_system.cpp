/*
 * Keeps a list of animation drivers and evaluates the active ones, in list order, on each Animate
 * call. A driver's system_ pointer names the system that lists it, and Add, Remove and the
 * destructor keep pointer and list in step. Removal only blanks an entry; Animate compacts the
 * list once its loop is over.
 */
#include "platform/anim/animator_system.h"

#include <algorithm>

namespace nb {

void AnimationDriver::OnEnable() {
    if (!system_) scene().System<AnimatorSystem>().Add(*this);
}

void AnimationDriver::OnDisable() {
    if (system_) system_->Remove(*this);
}

AnimatorSystem::~AnimatorSystem() {
    // A driver that outlives the system would otherwise call Remove through a dangling pointer in
    // OnDisable.
    for (auto& r : drivers_)
        if (AnimationDriver* d = r.Get(); d && d->system_ == this) d->system_ = nullptr;
}

void AnimatorSystem::Add(AnimationDriver& d) {
    if (d.system_ == this) return;
    if (d.system_) d.system_->Remove(d);
    d.system_ = this;
    drivers_.emplace_back(&d);
}

void AnimatorSystem::Remove(AnimationDriver& d) {
    if (d.system_ != this) return;
    d.system_ = nullptr;
    for (auto& r : drivers_) {
        if (r.Get() == &d) {
            // Blanked, not erased: a driver can be removed from within its own Evaluate, and
            // erasing would shift the indices Animate is walking.
            r.Reset();
            holes_ = true;
        }
    }
}

std::size_t AnimatorSystem::Count() const {
    return static_cast<std::size_t>(
        std::count_if(drivers_.begin(), drivers_.end(), [](const auto& r) { return r.Get(); }));
}

void AnimatorSystem::Animate(float dt) {
    const float unscaled = scene().engine().clock().unscaledDeltaTime;
    // Drivers enabled during the pass join the next frame.
    const std::size_t n = drivers_.size();
    // Walks by index because an Add during Evaluate can reallocate the vector and invalidate
    // iterators.
    for (std::size_t i = 0; i < n; ++i) {
        AnimationDriver* d = drivers_[i].Get();
        if (!d || d->system_ != this) {
            drivers_[i].Reset();
            holes_ = true;
            continue;
        }
        if (&d->scene() != &scene()) {
            // Moved to another scene (kept across scene loads): hand it to that scene's pass.
            Remove(*d);
            d->scene().System<AnimatorSystem>().Add(*d);
            continue;
        }
        if (!d->IsActiveAndEnabled() || d->IsPendingDestroy()) continue;
        try {
            d->Evaluate(d->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
        } catch (const std::exception& e) {
            // Reported once per driver; the pass goes on with the next one.
            if (!d->failed_)
                Log::Error(fmt::format("{}: animation pass abandoned: {}", DescribeComponent(*d), e.what()));
            d->failed_ = true;
        }
    }
    if (holes_) {
        std::erase_if(drivers_, [](const Ref<AnimationDriver>& r) { return !r.Get(); });
        holes_ = false;
    }
}

}  // namespace nb
