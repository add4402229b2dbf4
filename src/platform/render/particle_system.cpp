/*
 * Emits particles from a burst and a steady rate, moves them with simple physics and derives their
 * colour and size from their age. Play applies the preset, resets the cycle and emits the burst;
 * Update then feeds frame time to Simulate, which emits, moves and finally removes particles.
 * Random values come from one private generator that Awake seeds, so the order of the draws
 * decides how a run looks.
 */
#include "platform/render/particle_system.h"

#include <cmath>
#include <numbers>

namespace nb {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("preset", &ParticleSystem::preset)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("randomness", &ParticleSystem::randomness)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop);
}

// Overwrites burst, rate, lifetime, speed, sizes, colours, gravity, drag and spread. Looping,
// duration, randomness and maxParticles keep their set values under any preset.
void ParticleSystem::ApplyPreset() {
    switch (preset) {
        case Preset::Custom:
            break;
        case Preset::Blood:
            burstCount = 28, emissionRate = 0, startLifetime = 0.7f, startSpeed = 3.2f, startSize = 0.09f;
            endSize = 0.05f, startColor = {0.62f, 0.04f, 0.05f, 1}, endColor = {0.35f, 0.02f, 0.03f, 0};
            gravity = 1.2f, drag = 0.5f, spreadAngle = 40;
            break;
        case Preset::Sparks:
            burstCount = 24, emissionRate = 0, startLifetime = 0.35f, startSpeed = 6, startSize = 0.05f;
            endSize = 0.01f, startColor = {1.0f, 0.92f, 0.55f, 1}, endColor = {1.0f, 0.45f, 0.1f, 0};
            gravity = 0.6f, drag = 1.5f, spreadAngle = 60;
            break;
        case Preset::Dust:
            burstCount = 12, emissionRate = 0, startLifetime = 1.2f, startSpeed = 0.8f, startSize = 0.35f;
            endSize = 0.9f, startColor = {0.62f, 0.57f, 0.5f, 0.55f}, endColor = {0.62f, 0.57f, 0.5f, 0};
            // Negative gravity makes dust rise: -9.81 * -0.02 is about 0.2 m/s² upward.
            gravity = -0.02f, drag = 1.2f, spreadAngle = 80;
            break;
    }
}

void ParticleSystem::Awake() {
    // Each system gets its own stream, fixed by where it sits, so runs are repeatable.
    const Vec3 p = transform().position();
    // Name and position are mixed into the seed, so two systems with different names or places
    // normally differ, while the same scene gives the same stream again.
    rng_ ^= static_cast<std::uint32_t>(std::hash<std::string>()(gameObject().name())) ^
            static_cast<std::uint32_t>(static_cast<int>(p.x * 131.0f + p.y * 17.0f + p.z * 7.0f));
    // A xorshift generator started at zero yields zero for good, hence the fallback to 1.
    if (rng_ == 0) rng_ = 1;
    if (playOnAwake) Play();
}

// Calling this while playing restarts the cycle and adds another burst; living particles stay.
void ParticleSystem::Play() {
    ApplyPreset();
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    Emit(burstCount);
}

// Ends emission alone; particles already out keep moving until their lifetime is over.
void ParticleSystem::Stop() {
    playing_ = false;
}

float ParticleSystem::Rand01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The low 24 bits fit a float exactly, so the result lies in 0..1 with 1 itself excluded.
    return static_cast<float>(rng_ & 0xffffffu) / static_cast<float>(0x1000000);
}

void ParticleSystem::Emit(int count) {
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    const float spread = glm::radians(Clamp(spreadAngle, 0.0f, 180.0f));
    // At maxParticles the rest of the request is dropped, not postponed.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform direction inside the cone around +z.
        const float cosA = 1.0f - Rand01() * (1.0f - std::cos(spread));
        // Rounding could push the difference just below zero, and its root would be NaN.
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        const float phi = 2.0f * std::numbers::pi_v<float> * Rand01();
        const Vec3 dir = rot * Vec3(sinA * std::cos(phi), sinA * std::sin(phi), cosA);
        const float k = 1.0f - randomness * Rand01();
        // Lifetime and size lose at most half of `randomness`: at 0.5 they keep at least 75%,
        // while speed may drop to 50%. The 0.01 s floor keeps the age divisions in ColorAt and
        // SizeAt finite.
        particles_.push_back(
            {.position = origin,
             .velocity = dir * startSpeed * k,
             .age = 0,
             .lifetime = std::max(0.01f, startLifetime * (1.0f - randomness * 0.5f * Rand01())),
             .size = startSize * (1.0f - randomness * 0.5f * Rand01())});
    }
}

void ParticleSystem::Update() {
    Simulate(Time().deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (playing_) {
        cycleTime_ += dt;
        if (emissionRate > 0) {
            // The fraction left over is carried to later frames. At 10 per second and 0.016 s, a
            // frame adds 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
            emitCarry_ += emissionRate * dt;
            const int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (cycleTime_ >= duration) {
            if (looping) {
                cycleTime_ = 0;
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    const Vec3 g(0, -9.81f * gravity, 0);
    // Clamped at zero because a long frame with strong drag would otherwise turn the velocity
    // round.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so the new speed already counts in this step.
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime);
    return glm::mix(startColor, endColor, t);
}

float ParticleSystem::SizeAt(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime);
    // Scaling the particle's own size keeps its random variation: with sizes 0.1 to 0.05, one born
    // at 0.08 ends at 0.04. The floor avoids dividing by a zero startSize.
    return p.size * Lerp(1.0f, endSize / std::max(1e-4f, startSize), t);
}

}  // namespace nb
