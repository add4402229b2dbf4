/*
 * Enters the listener in the AudioSystem while enabled; disabling only looks the system up, as it
 * may be absent.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace nb {

void AudioListener::OnEnable() {
    AudioSystem::Of(engine()).AddListener(*this);
}

void AudioListener::OnDisable() {
    if (auto* sys = engine().services().Get<AudioSystem>()) sys->RemoveListener(*this);
}

}  // namespace nb
