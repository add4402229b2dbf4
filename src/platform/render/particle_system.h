#pragma once
// Camera-facing particles: a burst and/or a steady stream from the object's position along its
// forward axis, with lifetime, gravity and colour and size over life. Presets give the
// game's blood, sparks and dust. Simulated in Update on scaled time with the system's own
// random numbers (visuals never disturb the game's random sequence).
#include <cstdint>
#include <vector>

#include "platform/core/core.h"

namespace nb {

class ParticleSystem : public Component {
    NB_COMPONENT(ParticleSystem)

  public:
    enum class Preset { Custom, Blood, Sparks, Dust };
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
    };

    /// Applied by Play over the fields below (Custom keeps them as set).
    Preset preset = Preset::Custom;
    bool playOnAwake = true;
    bool looping = false;
    /// Seconds one cycle of emission lasts.
    float duration = 1;
    /// Particles released at once when playing starts (and each loop).
    int burstCount = 20;
    /// Particles per second while playing.
    float emissionRate = 0;
    float startLifetime = 0.8f;
    float startSpeed = 3;
    /// 0..1: random share taken off speed, lifetime and size.
    float randomness = 0.5f;
    float startSize = 0.1f;
    float endSize = 0.05f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    /// Multiple of 9.81 m/s² pulling down.
    float gravity = 1;
    /// Fraction of velocity lost per second.
    float drag = 0;
    /// Half-angle of the emission cone around the object's forward axis, degrees.
    float spreadAngle = 35;
    int maxParticles = 500;

    void Play();
    void Stop();
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    /// Still emitting or with particles alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    void Awake() override;
    void Update() override;
    /// Advances the simulation (Update calls it with the frame's scaled time).
    void Simulate(float dt);

    static void Describe(TypeBuilder<ParticleSystem>& t);

  private:
    void ApplyPreset();
    void Emit(int count);
    float Rand01();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;
};

template <>
struct EnumNames<ParticleSystem::Preset> {
    static std::vector<std::pair<std::string_view, ParticleSystem::Preset>> Get() {
        return {{"Custom", ParticleSystem::Preset::Custom},
                {"Blood", ParticleSystem::Preset::Blood},
                {"Sparks", ParticleSystem::Preset::Sparks},
                {"Dust", ParticleSystem::Preset::Dust}};
    }
};

}  // namespace nb
