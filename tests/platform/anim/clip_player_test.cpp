// The legacy clip player: play, cross-fade and queries by clip name.
#include "anim_fixture.h"

using namespace nb;
using namespace animtest;

namespace {

// The clips are chosen so the bone's angle alone shows which clip is playing and how strongly:
// idle stays at 0 degrees, walking at a constant 60, and punch01 turns from 0 to 90.
struct Guard {
    Engine engine;
    ClipPlayer* player = nullptr;
    Transform* bone = nullptr;
    Guard() {
        GameObject* go = engine.activeScene().CreateObject("Guard");
        bone = &engine.activeScene().CreateObject("Bone", &go->transform())->transform();
        player = go->AddComponent<ClipPlayer>();
        auto idle = MakeClip("idle", 2.0f, true);
        idle->curves[0].rotation.keys = {kIdentity};
        auto punch = MakeClip("punch01", 0.8f, false);
        // Two keys span the 0.8 s length, so the angle grows evenly: 45 degrees at 0.4 s.
        punch->curves[0].rotation.keys = {kIdentity, Euler(0, 90, 0)};
        auto walk = MakeClip("walking", 1.1f, true);
        walk->curves[0].rotation.keys = {Euler(0, 60, 0)};
        // The cache keys "punch" and "walk" differ from the clip names "punch01" and "walking";
        // the tests look clips up by clip name.
        player->AddClip(engine.assets().Put<AnimationClip>("idle", idle));
        player->AddClip(engine.assets().Put<AnimationClip>("punch", punch));
        player->AddClip(engine.assets().Put<AnimationClip>("walk", walk));
    }
    // This is the whole rotation angle, without a sign. It equals the yaw only because these clips
    // all turn the bone about y.
    float Yaw() const { return glm::degrees(glm::angle(bone->localRotation())); }
};

}  // namespace

TEST(ClipPlayer, play_switches_at_once_and_one_shots_stop_holding_their_last_pose) {
    Guard g;
    EXPECT_TRUE(g.player->Play("punch01"));
    EXPECT_TRUE(g.player->IsPlaying("punch01"));
    RunFor(g.engine, 0.4f, 0.1f);
    EXPECT_NEAR(g.Yaw(), 45, 0.5f);
    // Five more frames bring the time to 0.9 s, past the 0.8 s end.
    RunFor(g.engine, 0.5f, 0.1f);
    EXPECT_FALSE(g.player->IsPlaying("punch01")) << "a one-shot is no longer playing after its end";
    EXPECT_NEAR(g.Yaw(), 90, 0.5f) << "and holds its last pose";
    EXPECT_TRUE(g.player->Play("punch01"));
    g.engine.Frame(0.1f);
    EXPECT_NEAR(g.Yaw(), 90 * 0.1f / 0.8f, 1.0f) << "playing a finished clip again starts it over";
    g.player->Play("idle");
    g.engine.Frame(0.1f);
    EXPECT_TRUE(g.player->IsPlaying("idle"));
    EXPECT_FALSE(g.player->IsPlaying("punch01"));
    EXPECT_NEAR(g.Yaw(), 0, 0.5f);
    RunFor(g.engine, 1.0f, 0.1f);
    g.player->Play("idle");
    // One frame plus ten of 0.1 s give 1.1 s, still inside idle's 2 s loop. A rewind would read 0
    // here, as no frame runs after the second Play.
    EXPECT_NEAR((*g.player)["idle"]->time, 1.1, 1e-4)
        << "playing a clip that is already playing does not rewind it";
}

TEST(ClipPlayer, cross_fade_blends_over_the_fade_and_keeps_the_old_clip_playing_meanwhile) {
    Guard g;
    g.player->Play("idle");
    g.engine.Frame(0.1f);
    g.player->CrossFade("walking", 0.4f);
    RunFor(g.engine, 0.2f, 0.1f);
    // Halfway through the 0.4 s fade both clips weigh half: between 0 and 60 degrees that is 30.
    EXPECT_NEAR(g.Yaw(), 30, 0.5f);
    EXPECT_TRUE(g.player->IsPlaying("walking"));
    EXPECT_TRUE(g.player->IsPlaying("idle"));
    RunFor(g.engine, 0.2f, 0.1f);
    EXPECT_NEAR(g.Yaw(), 60, 0.5f);
    EXPECT_FALSE(g.player->IsPlaying("idle"));
}

TEST(ClipPlayer, clip_lengths_and_unknown_names) {
    Guard g;
    EXPECT_FLOAT_EQ(g.player->GetClipLength("walking"), 1.1f);
    EXPECT_FLOAT_EQ((*g.player)["punch01"]->length, 0.8f);
    EXPECT_EQ(g.player->GetClipCount(), 3);
    LogCapture cap;
    EXPECT_FALSE(g.player->Play("death09"));
    EXPECT_FALSE(g.player->Play("death09"));
    g.player->CrossFade("death09", 0.2f);
    EXPECT_FALSE(g.player->IsPlaying("death09"));
    EXPECT_EQ(g.player->GetClipLength("death09"), 0.0f);
    EXPECT_EQ((*g.player)["death09"], nullptr);
    // Two Play calls, a CrossFade and three queries with the same unknown name log one message
    // between them.
    EXPECT_EQ(cap.Count("no clip named 'death09'"), 1);
}

TEST(ClipPlayer, default_clip_plays_from_the_start_and_a_disabled_player_stands_still) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Priest");
    // The object is inactive while the component is added, so the clip is already set when
    // activation starts the player.
    go->SetActive(false);
    auto* p = go->AddComponent<ClipPlayer>();
    p->clip = engine.assets().Put<AnimationClip>("walking", MakeClip("walking", 1.0f, true));
    go->SetActive(true);
    EXPECT_TRUE(p->IsPlaying("walking")) << "playing before the first frame runs";
    RunFor(engine, 0.3f, 0.1f);
    p->SetEnabled(false);
    RunFor(engine, 0.3f, 0.1f);
    // Only the three frames before disabling count, though 0.6 s have passed.
    EXPECT_NEAR((*p)["walking"]->time, 0.3, 1e-4);
}

TEST(ClipPlayer, wrap_mode_overrides_the_clip_flag) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Ring");
    go->SetActive(false);
    auto* p = go->AddComponent<ClipPlayer>();
    p->clip = engine.assets().Put<AnimationClip>("spin", MakeClip("Spin", 1.0f, false));
    // The key is the clip's own name "Spin", not the cache key "spin".
    p->wrapModes = {{"Spin", WrapMode::Loop}};
    go->SetActive(true);
    RunFor(engine, 2.5f, 0.1f);
    EXPECT_TRUE(p->IsPlaying("Spin"));
    // Normalized time keeps counting across loops: 2.5 s of a 1 s clip reads 2.5, not 0.5.
    EXPECT_NEAR((*p)["Spin"]->normalizedTime(), 2.5f, 1e-3f);
}
