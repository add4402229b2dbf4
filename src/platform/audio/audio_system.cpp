/*
 * Keeps the enabled sources and listeners in lists of references that can go null, and drives the
 * device once a frame. PostFrame fixes one listener pose, syncs the sources against it, then lets
 * the device collect and advance. The listener that signed in last wins, and older ones take over
 * when it leaves.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/type_builder.h"

namespace nb {

AudioSystem::AudioSystem(Engine& engine, const AudioDeviceDesc& desc) : engine_(engine), device_(desc) {}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (auto* sys = engine.services().Get<AudioSystem>()) return *sys;
    Log::Info("audio: no sound service was set up; using the null device");
    return engine.services().Emplace<AudioSystem>(engine, AudioDeviceDesc{.kind = AudioDeviceKind::Null});
}

void AudioSystem::AddSource(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.emplace_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return r == &source || !r; });
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Removing first avoids a duplicate and moves a listener that signs in again to the end, where
    // listener() looks first.
    RemoveListener(listener);
    listeners_.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return r == &listener || !r; });
}

AudioListener* AudioSystem::listener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (AudioListener* l = it->Get()) return l;
    }
    return nullptr;
}

ListenerPose AudioSystem::listenerPose() const {
    const AudioListener* l = listener();
    if (!l) return {};
    return {.position = l->transform().position(), .rotation = l->transform().rotation()};
}

void AudioSystem::PostFrame() {
    const ListenerPose pose = listenerPose();
    // Dead references must go first, because the loop below dereferences each one unchecked.
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    for (const auto& r : sources_) r.Get()->Sync(pose);
    device_.Collect();
    // Unscaled time keeps sound running at normal speed while game time is slowed or stopped.
    device_.Advance(static_cast<double>(engine_.clock().unscaledDeltaTime));
}

void RegisterAudioTypes(TypeRegistry& types) {
    types.Register<AudioSource>();
    types.Register<AudioListener>();
}

}  // namespace nb
