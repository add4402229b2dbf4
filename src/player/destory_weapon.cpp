/*
 * Drives a weapon in flight: a push along its own axis on each physics step until its first
 * counted contact, then removal after a wait. Start picks the star or arrow settings and launches
 * the timed routines for release, the arrow's camera ride and removal. Two flags link these to the
 * physics callbacks: isReleased lets contacts count, and isCollide ends the push. Arrows share one
 * ride counter kept as an engine service, so every Begin needs exactly one End.
 */
#include "player/destory_weapon.h"

#include "core/play_time.h"
#include "platform/physics/rigidbody.h"

namespace {

constexpr float kSlowMotion = 0.1f;

/// Arrows riding with their camera. The game stays in slow motion while any of them rides and
/// comes back to full speed when the last one ends, however their rides overlap and whether an
/// arrow ends its ride or is removed during it.
class ArrowRides : public nb::EngineService {
  public:
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    static ArrowRides& Of(nb::Engine& engine) {
        if (auto* r = engine.services().Get<ArrowRides>()) return *r;
        return engine.services().Emplace<ArrowRides>();
    }
    void Begin(nb::Clock& clock) {
        ++riders_;
        clock.timeScale = kSlowMotion;
    }
    // With two arrows riding, the first End leaves riders_ at 1 and the slow motion stays; the
    // second reaches 0 and restores full speed. The guard keeps the count from going negative.
    void End(nb::Clock& clock) {
        if (riders_ > 0) --riders_;
        if (riders_ == 0) clock.timeScale = 1;
    }

  private:
    int riders_ = 0;
};

}  // namespace

void DestoryWeapon::Describe(nb::TypeBuilder<DestoryWeapon>& t) {
    t.Field("DestroyTime", &DestoryWeapon::DestroyTime)
        .Field("releaseTime", &DestoryWeapon::releaseTime)
        .Field("isSurriken", &DestoryWeapon::isSurriken)
        .Field("camDelay", &DestoryWeapon::camDelay)
        .Field("relativeForece", &DestoryWeapon::relativeForece);
}

void DestoryWeapon::Start() {
    body_ = GetComponent<nb::Rigidbody>();
    if (!body_)
        nb::Log::Warning("DestoryWeapon on " + gameObject().Path() + ": no Rigidbody; it will not fly");
    Time().timeScale = kSlowMotion;
    isReleased = false;
    StartRoutine(SetWeaponRelease());
    if (isSurriken) {
        Time().timeScale = 1;
        moveDirection = {-1, 0, 0};
    } else {
        relativeForece = 1;
        StartRoutine(showInnerCamera());
        moveDirection = {0, 0, 1};
    }
    StartRoutine(DestoryWeaponOnTimeComplete());
}

void DestoryWeapon::FixedUpdate() {
    if (isCollide) return;
    if (nb::Rigidbody* body = body_.Get()) body->AddRelativeForce(moveDirection * relativeForece);
}

// A contact before release is dropped, not remembered for later.
void DestoryWeapon::OnCollisionEnter(const nb::Collision& collision) {
    if (!isReleased || isCollide) return;
    // Guards' roots are never named "Enemy"; an object of that name lets weapons fly through.
    if (collision.gameObject && collision.gameObject->name() == "Enemy") return;
    isCollide = true;
    Time().timeScale = 1;
    StartRoutine(DestoryWeaponOnTimeComplete());
}

// Covers an arrow removed while its camera wait is still pending.
void DestoryWeapon::OnDestroy() {
    EndRide();
}

nb::Routine DestoryWeapon::SetWeaponRelease() {
    co_await play_time::Wait(Time(), releaseTime);
    isReleased = true;
}

nb::Routine DestoryWeapon::showInnerCamera() {
    nb::Transform* camera = transform().GetChild(1);
    if (!camera)
        nb::Log::Warning("DestoryWeapon on " + gameObject().Path() + ": no ride-along camera (child 1)");
    // Set before the wait, so that a removal during it still finds a ride to end.
    riding_ = true;
    ArrowRides::Of(engine()).Begin(Time());
    if (camera) camera->gameObject().SetActive(true);
    co_await play_time::Wait(Time(), camDelay.seconds);
    if (camera) camera->gameObject().SetActive(false);
    EndRide();
}

nb::Routine DestoryWeapon::DestoryWeaponOnTimeComplete() {
    co_await play_time::Wait(Time(), DestroyTime);
    Time().timeScale = 1;
    Destroy(&gameObject());
}

// Reached from both the camera routine and OnDestroy; clearing riding_ makes the second call do
// nothing.
void DestoryWeapon::EndRide() {
    if (!riding_) return;
    riding_ = false;
    ArrowRides::Of(engine()).End(Time());
}
