#pragma once
// The engine's sound service: owns the AudioDevice and, once a frame in PostFrame, pushes every
// enabled AudioSource to the mixer for the current AudioListener, then moves a loopback or null
// device on by the frame's unscaled time.
//
// It is process-wide (an engine service) rather than per scene: the sound manager's sources
// live on a persistent object while the listener sits on a camera in the active scene, and
// sources keep playing while their object moves between scenes.
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_space.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace nb {

class AudioListener;
class AudioSource;
class TypeRegistry;

class AudioSystem : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::Audio; }
    AudioSystem(Engine& engine, const AudioDeviceDesc& desc);

    /// The engine's sound service. When the app made none, a null one is created (with a log
    /// line) so sources still keep time.
    static AudioSystem& Of(Engine& engine);

    /// The device every source plays on (also for the video player's sound track).
    AudioDevice& device() { return device_; }

    /// Sources and listeners sign themselves in while enabled (OnEnable / OnDisable).
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    /// The listener in use, or nullptr.
    AudioListener* listener() const;
    /// Its pose (the origin facing +z without one).
    ListenerPose listenerPose() const;

    /// Pushes sources to the mixer, then moves a loopback or null device on by the frame.
    void PostFrame() override;

  private:
    Engine& engine_;
    AudioDevice device_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
};

/// Makes AudioSource and AudioListener known to scene files.
void RegisterAudioTypes(TypeRegistry& types);

}  // namespace nb
