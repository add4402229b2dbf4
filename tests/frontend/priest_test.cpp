// The staged scene behind the menu: where the priest starts decides when the background
// changes, when he prays and when the two blessings show.
#include "frontend/priest_menu_controller.h"
#include "frontend_fixture.h"

namespace nb::test {
namespace {

// Plays the menu scene from a chosen starting distance and reads back what it shows. `Stage`
// launches, loads the scene and shifts the priest along x from his target; the tests then step
// frames and ask the query helpers which background, blessing or clip is up. `Stage` has to run
// first, because `priest` and `target` are null until it has found them in the loaded scene.
class PriestTest : public FrontendTest {
  protected:
    PriestMenuController* priest = nullptr;
    GameObject* target = nullptr;

    void Stage(float distance, bool walking = true) {
        Launch();
        ASSERT_TRUE(engine->LoadSceneNow("MainMenu"));
        priest = Find("Priest")->GetComponent<PriestMenuController>();
        target = Find("PriestTarget");
        ASSERT_NE(priest, nullptr);
        ASSERT_NE(target, nullptr);
        const Vec3 t = target->transform().position();
        priest->transform().SetPosition(t + Vec3(-distance, 0, 0));
        if (!walking) priest->GetComponent<ClipPlayer>()->Stop();
    }
    bool Blessed() { return Shown("Menu/Backgrounds/Background_Blessed"); }
    bool Dusk() { return Shown("Menu/Backgrounds/Background_Dusk"); }
    bool Effect(int i) { return Shown(i == 0 ? "Ninja/Blessing1" : "Ninja/Blessing2"); }
    bool Praying() { return priest->GetComponent<ClipPlayer>()->IsPlaying("dua"); }
};

TEST_F(PriestTest, the_priest_walks_up_the_background_changes_and_the_blessings_follow) {
    Stage(6.0f);
    Frame();
    EXPECT_TRUE(Dusk());
    EXPECT_FALSE(Blessed());
    ASSERT_TRUE(RunUntil([&] { return priest->isBGVisible; }, 6));
    EXPECT_TRUE(Blessed());
    EXPECT_FALSE(Dusk());
    EXPECT_LT(Distance(priest->transform().position(), target->transform().position()), 1.25f);
    ASSERT_TRUE(RunUntil([&] { return priest->isStopWalking; }, 2));
    EXPECT_LE(Distance(priest->transform().position(), target->transform().position()), 1.0f + 1e-3f);
    Run(0.5f);
    EXPECT_TRUE(Praying());
    // Counted from the stop, this reaches 0.5 + 2.7 = 3.2 s, with only the first blessing up; the
    // 2.0 s below make it 5.2 s, by which time the second has joined it.
    Run(2.7f);
    EXPECT_TRUE(Effect(0));
    EXPECT_FALSE(Effect(1));
    Run(2.0f);
    EXPECT_TRUE(Effect(1));
    const Vec3 at = priest->transform().position();
    Run(3.0f);
    EXPECT_EQ(priest->transform().position(), at) << "nothing changes afterwards";
}

TEST_F(PriestTest, where_he_starts_decides_the_background) {
    struct Case {
        float distance;
        bool walking;
        bool background;
        bool prays;
    };
    const Case cases[] = {
        {1.1f, true, true, true},     // the first step brings him within 1.25
        {0.8f, true, false, true},    // already there: no walk, no change
        {0.8f, false, false, false},  // not walking when he arrives: he never prays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Stage(c.distance, c.walking);
        Frame();
        EXPECT_EQ(priest->isBGVisible, c.background);
        Run(0.5f);
        EXPECT_EQ(priest->isStopWalking, c.prays);
        // About 6 s have now passed, beyond the 5.2 s at which the walking test sees the second
        // blessing, so a missing one was never started rather than being late.
        Run(5.5f);
        EXPECT_EQ(Effect(1), c.prays);
    }
}

}  // namespace
}  // namespace nb::test
