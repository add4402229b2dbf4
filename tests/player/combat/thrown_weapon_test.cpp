// Arrows and stars on their own: the push along their own axes, the arrow's ride-along camera
// in slow motion (also with two arrows at once, and an arrow removed during its ride), the
// release time, names that never stop them, and removal after their time.
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "player/destory_weapon.h"
#include "yard.h"

namespace combat {
namespace {

class ThrownWeapons : public Yard {
  protected:
    nb::GameObject* Spawn(const char* prefab, nb::Vec3 at, nb::Quat rotation = nb::kIdentity) {
        nb::GameObject* t = nb::PrefabLibrary::Of(*engine).Get(prefab);
        if (!t) throw std::runtime_error(std::string("no ") + prefab);
        return nb::Instantiate(*t, at, rotation);
    }
    static bool CameraOn(const nb::Ref<nb::GameObject>& arrow) {
        return arrow->transform().GetChild(1)->gameObject().activeSelf();
    }
};

TEST_F(ThrownWeapons, an_arrow_rides_in_slow_motion_for_three_tenths_of_scaled_time) {
    // High above the yard's props, so nothing stops the flight being measured.
    nb::Ref<nb::GameObject> arrow = Spawn("prefabs/weapons/Arrow", {0, 20, -10});
    Run(kDt);
    EXPECT_FLOAT_EQ(TimeScale(), 0.1f);
    EXPECT_TRUE(CameraOn(arrow));
    float rideEnd = -1;
    const float start = time;
    Run(4.0f, [&] {
        if (rideEnd < 0 && TimeScale() == 1.0f) rideEnd = time - start;
    });
    EXPECT_NEAR(rideEnd, 3.0f, 0.1f) << "0.3 s of scaled time is 3 s of real time";
    EXPECT_FALSE(CameraOn(arrow));
    ASSERT_TRUE(arrow);
    const nb::Vec3 v = arrow->GetComponent<nb::Rigidbody>()->velocity();
    EXPECT_GT(v.z, 10) << "pushed along its own forward axis";
    EXPECT_NEAR(v.x, 0, 0.01f);
    EXPECT_NEAR(v.y, 0, 0.01f);
}

TEST_F(ThrownWeapons, overlapping_rides_and_a_ride_cut_short_never_leave_the_game_in_slow_motion) {
    struct Case {
        const char* name;
        bool removeFirstDuringRide;
    };
    for (const Case& c : {Case{"two arrows, 1 s of real time apart", false},
                          Case{"the first one removed during its ride", true}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // Shot along +x, away from the range, so neither strikes anything.
        const nb::Quat alongX = nb::Euler(0, 90, 0);
        nb::Ref<nb::GameObject> first = Spawn("prefabs/weapons/Arrow", {-28, 1.45f, -12}, alongX);
        Run(1.0f);
        Spawn("prefabs/weapons/Arrow", {-28, 2.5f, -14}, alongX);
        if (c.removeFirstDuringRide) engine->Destroy(first.Get());
        Run(2.5f);
        EXPECT_FLOAT_EQ(TimeScale(), 0.1f) << "the second arrow still rides";
        Run(1.0f);
        EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
        Run(2.0f);
        EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    }
}

TEST_F(ThrownWeapons, a_star_flies_along_its_negative_x_at_full_speed_of_time) {
    // Rotated so its -x points down +z.
    nb::Ref<nb::GameObject> star = Spawn("prefabs/weapons/Surriken", {0, 1.4f, -10}, nb::Euler(0, 90, 0));
    Run(kDt);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    Run(0.3f);
    const nb::Vec3 v = star->GetComponent<nb::Rigidbody>()->velocity();
    EXPECT_GT(v.z, 5);
    EXPECT_NEAR(v.x, 0, 0.05f);
}

TEST_F(ThrownWeapons, contacts_count_only_after_release_and_never_with_an_object_named_enemy) {
    struct Case {
        const char* name;
        const char* wallName;
        float wallZ;  // ahead of a star thrown from z = -10 along +z
        bool stops;
    };
    const Case cases[] = {
        {"a wall far enough to reach after release", "Wall", -4, true},
        {"a wall struck within the release time", "Wall", -9.6f, false},
        {"a wall named Enemy", "Enemy", -4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        nb::GameObject* wall = engine->activeScene().CreateObject(c.wallName);
        wall->transform().SetPosition({0, 1.4f, c.wallZ});
        wall->AddComponent<nb::BoxCollider>()->SetSize({4, 3, 0.2f});
        nb::Ref<nb::GameObject> star = Spawn("prefabs/weapons/Surriken", {0, 1.4f, -10}, nb::Euler(0, 90, 0));
        Run(1.5f);
        ASSERT_TRUE(star);
        EXPECT_EQ(star->GetComponent<DestoryWeapon>()->isCollide, c.stops);
    }
}

TEST_F(ThrownWeapons, a_thrown_weapon_removes_itself_after_its_destroy_time) {
    nb::Ref<nb::GameObject> star = Spawn("prefabs/weapons/Surriken", {0, 30, -10}, nb::Euler(0, 90, 0));
    Run(kDt);
    star->GetComponent<DestoryWeapon>()->DestroyTime = 10;
    Run(9.8f);
    EXPECT_TRUE(star);
    Run(0.4f);
    EXPECT_FALSE(star);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

}  // namespace
}  // namespace combat
