/*
 * Answers a component's requests through its object: transform, scene and engine come from
 * gameObject_, and the clock, random numbers, routines and destruction come from that engine.
 * gameObject_ starts null and is not tested here, so these calls need a component that already
 * sits on an object, which rules out its constructor. Nothing is cached, so a component moved to
 * another scene sees the new one at once.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace nb {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
Scene& Component::scene() const {
    return gameObject_->scene();
}
Engine& Component::engine() const {
    return gameObject_->engine();
}
Clock& Component::Time() const {
    return engine().clock();
}
RandomSource& Component::Random() const {
    return engine().random();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    gameObject_->transform().NoteLayoutChange();
    // Outside a live scene only the flag changes and no hook runs; the lifecycle meets the
    // component later, when its scene or subtree is attached.
    if (gameObject_->scene().IsLive()) engine().lifecycle().EnabledChanged(*this);
}

RoutineId Component::StartRoutine(Routine r) {
    return engine().routines().Start(*this, std::move(r));
}
RoutineId Component::StartRoutine(std::string name, Routine r) {
    return engine().routines().Start(*this, std::move(r), std::move(name));
}
void Component::StopRoutine(RoutineId id) {
    engine().routines().Stop(id);
}
void Component::StopRoutine(const std::string& name) {
    engine().routines().StopNamed(*this, name);
}
void Component::StopAllRoutines() {
    engine().routines().StopAll(*this);
}

void Component::Destroy(GameObject* object, float delay) const {
    engine().Destroy(object, delay);
}
void Component::Destroy(Component* component) const {
    engine().Destroy(component);
}

void Component::ReportHookFailure(Hook hook, const char* what) {
    const auto bit = static_cast<std::uint32_t>(hook);
    // One bit per hook: a second failure of Update stays silent, while a first failure of Start
    // still logs.
    if (reportedHooks_ & bit) return;
    reportedHooks_ |= bit;
    Log::Warning(fmt::format("{}.{} abandoned: {}", DescribeComponent(*this), HookName(hook), what));
}

std::string DescribeComponent(const Component& c) {
    return fmt::format("{} ({})", c.gameObject().Path(), c.type().name);
}

std::string_view HookName(Hook h) {
    switch (h) {
#define NB_HOOK_CASE(Name, Params) \
    case kHook##Name:              \
        return #Name;
        NB_FOR_EACH_HOOK(NB_HOOK_CASE)
#undef NB_HOOK_CASE
    }
    return "hook";
}

}  // namespace nb
