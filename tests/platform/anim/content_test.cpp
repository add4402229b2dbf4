// The generated animation assets: every name the game's code uses is there with the right
// kind, the walks move at their speeds with planted feet, loops close, cut-scene events
// fire at their times.
#include <cmath>
#include <map>

#include "anim_fixture.h"
#include "platform/anim/rig.h"

using namespace nb;
using namespace animtest;

namespace {

using P = AnimatorParameterType;

// Loads a controller and records a failure when it is null, a fallback or carries errors. These
// checks do not stop the test, so a null asset can still be returned; tests that go on to read the
// controller's parameters or layers assert it first.
Asset<AnimatorController> Controller(Engine& engine, const std::string& path) {
    Asset<AnimatorController> c = engine.assets().Load<AnimatorController>(path);
    EXPECT_TRUE(c) << path;
    if (c) {
        EXPECT_FALSE(c->isFallback) << path;
        EXPECT_TRUE(c->errors.empty()) << path << ": " << (c->errors.empty() ? "" : c->errors.front().Text());
    }
    return c;
}

// The assert leaves only this helper, not the calling test: a missing parameter skips the rest of
// this list, and the test then goes on. A wrong type is recorded and the loop continues. The
// assert also keeps the -1 of a failed lookup from being cast to a huge index.
void ExpectParams(const AnimatorController& c, const std::vector<std::pair<std::string, P>>& params) {
    for (const auto& [name, type] : params) {
        const int i = c.FindParameter(name);
        ASSERT_GE(i, 0) << c.name << " lacks parameter " << name;
        EXPECT_EQ(c.parameters[static_cast<std::size_t>(i)].type, type) << c.name << ": " << name;
    }
}

// Compares the whole full name, so "slash2" does not find "SwordCombo_L.slash2". Only layer 0 is
// searched, which needs the controller to have at least one layer. The result points into the
// controller's own state list and is valid only as long as that list is; a name that is not there
// gives nullptr.
const AnimatorState* FindState(const AnimatorController& c, const std::string& fullName) {
    for (const AnimatorState& s : c.layers[0].states)
        if (s.fullName == fullName) return &s;
    return nullptr;
}

// Parameters that the hero, climb, swim and fly controllers are all checked for. The list is
// returned by value, so each test can append its own names without changing what the next one
// gets.
std::vector<std::pair<std::string, P>> Shared() {
    std::vector<std::pair<std::string, P>> p;
    for (const char* f : {"AxisX", "AxisY", "MouseX"}) p.emplace_back(f, P::Float);
    for (const char* b : {"Grounded", "Sword", "Bow", "Rifle", "Pistol", "Attack1", "Attack2", "defend",
                          "isDied01", "isDied02"})
        p.emplace_back(b, P::Bool);
    // Listed as triggers because ExpectParams compares the type as well: a bool of the same name
    // would fail.
    p.emplace_back("gotHit", P::Trigger);
    p.emplace_back("defendTig", P::Trigger);
    return p;
}

}  // namespace

// Works on the loaded asset alone: no animator is created and no frame runs. What it guards is the
// set of strings and numbers shared between the controller file and the game, so renaming a state
// or parameter in the asset shows up here.
TEST(Content, hero_base_controller_serves_every_parameter_state_and_tag_the_game_uses) {
    Engine engine;
    auto c = Controller(engine, "controllers/hero_base.json");
    // Needed although Controller has already checked for null, because its checks let the test run
    // on and the controller is dereferenced from here to the end.
    ASSERT_TRUE(c);
    auto params = Shared();
    for (const char* b :
         {"Walking",  "Sprinting", "Sneaking", "Jump",     "CanLand",   "Balancing", "Dance",   "Pull",
          "Push",     "Throw",     "StandUp",  "Evade_F",  "Evade_B",   "Evade_L",   "Evade_R", "WallRunL",
          "WallRunR", "WallRunUp", "WallLow",  "WallHigh", "isRealive", "Top"})
        params.emplace_back(b, P::Bool);
    params.emplace_back("RandomM", P::Int);
    ExpectParams(*c, params);
    // Full names tested by the code (a whole string, never split at its last dot).
    for (const char* n :
         {"PunchCombo.Punch1", "PunchCombo.Punch2", "KickCombo.Kick1", "KickCombo.Kick2", "WalkTree.TreeW",
          "SprintTree.TreeS", "SneakTree.TreeSn", "WallRun.RunL", "WallRun.RunR", "WallRun.RunUp",
          "SwordCombo_L.slash1", "SwordCombo_L.slash2", "SwordCombo_L.slash2.5", "SwordCombo_R.slash3",
          "SwordCombo_R.slash4", "SwordCombo_R.slash5"})
        EXPECT_NE(FindState(*c, n), nullptr) << n;
    // Tags tested by the code, on the states the contract puts them on.
    const std::map<std::string, std::string> tags = {{"MoveTree", "MoveTree"},
                                                     {"Fall", "Fall"},
                                                     {"Jump", "Jump"},
                                                     {"InAir", "Jump"},
                                                     {"WalkJump", "Jump"},
                                                     {"WalkInAir", "Jump"},
                                                     {"RunJump", "Jump"},
                                                     {"RunInAir", "Jump"},
                                                     {"SprintJump", "Jump"},
                                                     {"SprintInAir", "Jump"},
                                                     {"Land", "Land"},
                                                     {"Throw", "Action"},
                                                     {"Pull", "Action"},
                                                     {"Push", "Action"},
                                                     {"Dance1", "Dance"},
                                                     {"StandUp0", "StandUp"},
                                                     {"StandUp1", "StandUp"},
                                                     {"BowShoot", "Shoot"},
                                                     {"SwordMove", "MoveTree"},
                                                     {"BowMove", "MoveTree"},
                                                     {"WalkTree.TreeW", "WalkTree"},
                                                     {"SprintTree.TreeS", "SprintTree"},
                                                     {"SneakTree.TreeSn", "SneakTree"},
                                                     {"LedgeJump.Vault0", "LedgeJump"},
                                                     {"Evade.F", "Evade"},
                                                     {"WallRun.RunL", "WallRun"},
                                                     {"PunchCombo.Punch1", "Attack1"},
                                                     {"KickCombo.Kick2", "Attack2"},
                                                     {"SwordCombo_L.slash2.5", "Attack1"},
                                                     {"SwordCombo_R.slash5", "Attack2"}};
    // A missing state ends the whole test, since its tag is read on the next line; a wrong tag is
    // only recorded, so one run lists all the wrong tags up to that point. The map is walked in
    // key order, so failures come sorted by state name.
    for (const auto& [state, tag] : tags) {
        const AnimatorState* s = FindState(*c, state);
        ASSERT_NE(s, nullptr) << state;
        EXPECT_EQ(s->tag, tag) << state;
    }
    // defaultState is an index into the layer's state list, so it has to be resolved to a name
    // before it can be compared.
    EXPECT_EQ(c->layers[0].states[static_cast<std::size_t>(c->layers[0].defaultState)].fullName, "MoveTree");
    // An exact count, asserted because layers 1 and 2 are read by index below. Inserting a layer
    // between them would shift those indices, so the order is part of what is checked.
    ASSERT_EQ(c->layers.size(), 3u);
    EXPECT_EQ(c->layers[1].name, "FeetIK");
    EXPECT_TRUE(c->layers[1].ikPass);
    EXPECT_EQ(c->layers[2].name, "Aim");
    EXPECT_TRUE(c->layers[2].ikPass);
    EXPECT_FLOAT_EQ(c->layers[2].defaultWeight, 1.0f);
    // Timings the code relies on.
    auto length = [&](const char* state) {
        // A state holds an index into the controller's motions, and a negative index means it has
        // no motion. A missing state or motion yields -1, which none of the expected lengths can
        // equal, so the check fails with a readable number instead of reading through a null
        // pointer.
        const AnimatorState* s = FindState(*c, state);
        return s && s->motion >= 0 ? c->motions[static_cast<std::size_t>(s->motion)].clip->length : -1.0f;
    };
    // The float comparison allows only a few units in the last place, so these lengths are
    // effectively exact: a clip of 2.5 s that came out one 60 Hz frame longer, at about 2.517 s,
    // would fail.
    EXPECT_FLOAT_EQ(length("Fall"), 2.5f);
    EXPECT_FLOAT_EQ(length("PunchCombo.Punch1"), 0.6f);
    EXPECT_FLOAT_EQ(length("KickCombo.Kick1"), 0.7f);
    EXPECT_FLOAT_EQ(length("BowShoot"), 1.3f);
    EXPECT_FLOAT_EQ(length("SwordCombo_L.slash2.5"), 0.5f);
    EXPECT_FLOAT_EQ(length("WallRun.RunL"), 0.75f);
}

// Each controller is checked for the names it must serve, not for having nothing else: extra
// parameters or states pass.
TEST(Content, climb_swim_fly_and_cut_scene_controllers_serve_their_names) {
    Engine engine;
    auto climb = Controller(engine, "controllers/hero_climb.json");
    auto swim = Controller(engine, "controllers/hero_swim.json");
    auto fly = Controller(engine, "controllers/hero_fly.json");
    auto intro = Controller(engine, "controllers/intro.json");
    // All four are asserted together before any is dereferenced, so a single missing file ends the
    // test here.
    ASSERT_TRUE(climb && swim && fly && intro);
    auto cp = Shared();
    for (const char* b : {"Climb", "ClimbShort", "ClimbDown", "ClimbDownShort", "Overhang", "Top",
                          "WallClimb", "CornerL", "CornerR", "HangL", "HangR", "Jump"})
        cp.emplace_back(b, P::Bool);
    cp.emplace_back("RandomM", P::Int);
    ExpectParams(*climb, cp);
    // The temporary map is the range of the loop itself, so it lives until the loop ends and the
    // references to its entries stay valid.
    for (const auto& [state, tag] : std::map<std::string, std::string>{{"PreClimb", "Pre"},
                                                                       {"PreClimbDown", "Pre"},
                                                                       {"PullUp", "Top"},
                                                                       {"OverhangSwing", "Oh"},
                                                                       {"JumpOff", "Jump"},
                                                                       {"Hang", ""},
                                                                       {"ShimmyR", ""},
                                                                       {"ShimmyL", ""},
                                                                       {"ClimbUp", ""},
                                                                       {"ClimbDownShort", ""},
                                                                       {"CornerL", ""},
                                                                       {"HangEndR", ""},
                                                                       {"WallClimbTree", ""}}) {
        const AnimatorState* s = FindState(*climb, state);
        ASSERT_NE(s, nullptr) << state;
        EXPECT_EQ(s->tag, tag) << state;
    }
    // Not checked for null here because the loop above has already asserted that "ShimmyR" exists.
    // Dropping that name from the map would remove this guard.
    const AnimatorState* shimmy = FindState(*climb, "ShimmyR");
    const AnimationClip& sc = *climb->motions[static_cast<std::size_t>(shimmy->motion)].clip;
    EXPECT_TRUE(sc.loop);
    // With a length of exactly one second, seconds played and loops played are the same number:
    // after 2.25 s the phase is 0.25. Any other length would break that equality.
    EXPECT_FLOAT_EQ(sc.length, 1.0f) << "the code reads the shimmy's phase from a 1 s loop";
    auto sp = Shared();
    sp.emplace_back("WaterLevel", P::Float);
    sp.emplace_back("Jump", P::Bool);
    sp.emplace_back("RandomM", P::Int);
    ExpectParams(*swim, sp);
    for (const char* s : {"Tread", "SwimTree", "Dive"}) EXPECT_NE(FindState(*swim, s), nullptr) << s;
    // The shared list is the whole requirement for flying; nothing is appended to it.
    ExpectParams(*fly, Shared());
    // Parameter and state are paired by digit: level 3 needs the bool "isLevel3" and the state
    // "Intro_L3". The braces build a list of one entry, so each level's parameter is checked on
    // its own and a missing one does not hide the later ones.
    for (int l = 0; l < 10; ++l) {
        ExpectParams(*intro, {{"isLevel" + std::to_string(l), P::Bool}});
        EXPECT_NE(FindState(*intro, "Intro_L" + std::to_string(l)), nullptr);
    }
    // Written out one by one because the levels are not consecutive: 0 to 4, then 9.
    for (const char* f : {"flythrough_L0", "flythrough_L1", "flythrough_L2", "flythrough_L3", "flythrough_L4",
                          "flythrough_L9"}) {
        auto c = Controller(engine, std::string("controllers/") + f + ".json");
        // Asserted inside the loop because the next line dereferences this controller; the first
        // one that is missing ends the test before the remaining names are tried.
        ASSERT_TRUE(c);
        EXPECT_NE(FindState(*c, "FlyThrough"), nullptr);
    }
    EXPECT_NE(FindState(*Controller(engine, "controllers/caption_box.json"), "PopUp"), nullptr);
    EXPECT_NE(FindState(*Controller(engine, "controllers/health_pack_button.json"), "Attention"), nullptr);
}

// Reads the event lists of the clips as data; nothing is played here. That events fire when play
// crosses their times is the subject of the AnimationEvents tests.
TEST(Content, intro_and_fly_through_call_their_methods_on_time) {
    Engine engine;
    struct Case {
        const char* clip;
        // The second number is stored as a float for both kinds of call. For showText it is cast
        // back to int before the comparison, which is exact for small ids such as 0, 1 and 2.
        std::vector<std::pair<float, float>>
            calls;  // showNextCutSceneText (time, hide delay) or showText (time, id)
        // Does two jobs: it is the function expected on the closing event, and it decides which of
        // the two text calls, and so which argument type, the earlier events must have.
        const char* last;
        // Seconds; used both as the clip's length and as the time of its closing event.
        float end;
    };
    // In the intro rows, call time plus hide delay ends just before whatever follows. For intro_L0
    // that gives 0.5 + 8 = 8.5 before the call at 8.8, 8.8 + 8 = 16.8 before 17.1, and 17.1 + 7 =
    // 24.1 before the end at 24.3. A new row should keep those gaps of 0.3 s between texts and 0.2
    // s before the end.
    const Case cases[] = {
        {"clips/cutscene/intro_L0.json", {{0.5f, 8}, {8.8f, 8}, {17.1f, 7}}, "SkipCutScene", 24.3f},
        {"clips/cutscene/intro_L2.json", {{0.5f, 7}}, "SkipCutScene", 7.7f},
        {"clips/cutscene/intro_L6.json", {{0.5f, 6}, {6.8f, 7}, {14.1f, 6}}, "SkipCutScene", 20.3f},
        {"clips/cutscene/intro_L9.json", {{0.5f, 6}}, "SkipCutScene", 6.7f},
        {"clips/cutscene/flythrough_L1.json", {{1.0f, 0}, {11.8f, 1}, {21.9f, 2}}, "BackToPlay", 29.2f},
        {"clips/cutscene/flythrough_L0.json", {{1.0f, 0}}, "BackToPlay", 11.2f},
    };
    for (const Case& c : cases) {
        Asset<AnimationClip> clip = engine.assets().Load<AnimationClip>(c.clip);
        ASSERT_TRUE(clip) << c.clip;
        EXPECT_FALSE(clip->loop);
        EXPECT_FLOAT_EQ(clip->length, c.end);
        // The extra one is the closing event: intro_L0 has three text calls and so four events.
        // Asserted because the loop indexes the events by the row's positions.
        ASSERT_EQ(clip->events.size(), c.calls.size() + 1) << c.clip;
        // Events and calls are matched by position, so the clip has to list its events in the
        // order of the row, which is by time.
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const AnimationEvent& e = clip->events[i];
            // A required event is reported when no component takes it, whereas an optional one
            // would be dropped in silence and the missing text would go unnoticed.
            EXPECT_FALSE(e.optional);
            EXPECT_NEAR(e.time, c.calls[i].first, 1e-3f);
            // The conversion to std::string makes this compare characters; two bare char pointers
            // would be compared by address.
            if (c.last == std::string("SkipCutScene")) {
                EXPECT_EQ(e.function, "showNextCutSceneText");
                // std::get throws when the argument holds another type, so an int stored where a
                // float is expected fails the test even if the values agree.
                EXPECT_FLOAT_EQ(std::get<float>(e.arg), c.calls[i].second);
            } else {
                EXPECT_EQ(e.function, "showText");
                EXPECT_EQ(std::get<int>(e.arg), static_cast<int>(c.calls[i].second));
            }
        }
        // The closing event must be the last in the list, after the text calls, because play is
        // expected to hand over only once they have been made.
        EXPECT_EQ(clip->events.back().function, c.last);
        EXPECT_FLOAT_EQ(clip->events.back().time, c.end) << "on the clip's last frame";
    }
    // The intro switches its camera on at its first frame.
    Asset<AnimationClip> intro = engine.assets().Load<AnimationClip>("clips/cutscene/intro_L3.json");
    // Exactly one track, so that index 0 below is the camera's and nothing else is switched by
    // this clip.
    ASSERT_EQ(intro->activeTracks.size(), 1u);
    EXPECT_EQ(intro->activeTracks[0].path, "IntroCamera");
    // A track keeps its key times and on/off values side by side; the front value is the one that
    // applies from its first key.
    EXPECT_TRUE(intro->activeTracks[0].values.front());
}

// Looks up clips by name in each character's set and compares their wrap mode and length. The
// lookup is case-sensitive as far as the lists go: "Victory" and "Clapping" are written with
// capitals, "dua" without.
TEST(Content, clip_player_sets_hold_every_clip_name_with_its_length_and_wrap) {
    Engine engine;
    struct Want {
        const char* name;
        bool loop;
        float length;  // 0: any, up to 1.2 s (deaths)
    };
    // The guard has five deaths and two of each blow, all one-shots; the standing, sitting and
    // moving clips loop. A one-shot marked as looping would restart instead of ending, so the flag
    // matters as much as the length.
    const std::vector<Want> guard = {
        {"idle", true, 2},          {"talking", true, 4},      {"sitting01", true, 4},
        {"sitting02", true, 4},     {"walking", true, 1.1f},   {"run", true, 0.7f},
        {"defend", false, 0.6f},    {"gothit01", false, 0.5f}, {"gothit02", false, 0.5f},
        {"punch01", false, 0.8f},   {"punch02", false, 0.8f},  {"kicking01", false, 0.9f},
        {"kicking02", false, 0.9f}, {"sword01", false, 0.9f},  {"sword02", false, 0.9f},
        {"death01", false, 0},      {"death02", false, 0},     {"death03", false, 0},
        {"death04", false, 0},      {"death05", false, 0}};
    const std::vector<Want> civilian = {
        {"idle", true, 2},      {"walking", true, 1.1f}, {"run", true, 0.7f},
        {"terrified", true, 2}, {"dua", true, 3},        {"Victory", true, 3},
        {"Clapping", true, 3},  {"death01", false, 0},   {"death05", false, 0}};
    // The priest's walk loops and has length 0 here, so neither length check below applies to it:
    // the upper limit is for one-shots only.
    const std::vector<Want> priest = {{"walking", true, 0}, {"dua", true, 3}};
    for (const auto& [set, wants] : std::vector<std::pair<std::string, std::vector<Want>>>{
             {"clips/guard", guard}, {"clips/civilian", civilian}, {"clips/priest", priest}}) {
        GameObject* go = engine.activeScene().CreateObject("Npc");
        // The object is never switched on and no frame runs in this test, so the lookups below
        // have to work on a player that has not played anything.
        go->SetActive(false);
        auto* player = go->AddComponent<ClipPlayer>();
        player->clipSet = set;
        for (const Want& w : wants) {
            // Asserted by pointer because the state is read right after; a name that is not in the
            // set shows up as null.
            const ClipState* s = (*player)[w.name];
            ASSERT_NE(s, nullptr) << set << " lacks " << w.name;
            // Compared as a yes or no, so for a one-shot any wrap mode other than Loop passes.
            EXPECT_EQ(s->wrapMode == WrapMode::Loop, w.loop) << w.name;
            if (w.length > 0) {
                EXPECT_FLOAT_EQ(s->length, w.length) << w.name;
            } else if (!w.loop) {
                // The 0.01 above the stated 1.2 s leaves room for float rounding in the clip's
                // length.
                EXPECT_LE(s->length, 1.21f) << w.name;
            }
        }
    }
    // A prop's clip is loaded by its path, since it belongs to none of the sets above.
    Asset<AnimationClip> spin = engine.assets().Load<AnimationClip>("clips/props/spin.json");
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->loop);
    EXPECT_FLOAT_EQ(spin->length, 4.0f);
}

// Walks the clip directory instead of a list, so a newly generated looping clip is covered without
// touching this test. When a loop wraps, play goes from the last key straight to the first; any
// difference between them would show as a jump once per cycle.
TEST(Content, every_loop_closes_on_its_first_key) {
    Engine engine;
    int loops = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(engine.assets().root() / "clips")) {
        // Also passes over the directories, which the recursive iterator returns along with their
        // contents.
        if (entry.path().extension() != ".json") continue;
        // Load is given paths relative to the asset root, such as "clips/hero/walk_fwd.json",
        // while the iterator starts from the root's own path and yields longer ones.
        const std::string rel = std::filesystem::relative(entry.path(), engine.assets().root()).string();
        Asset<AnimationClip> c = engine.assets().Load<AnimationClip>(rel);
        ASSERT_TRUE(c) << rel;
        // One-shots may end in a different pose from the one they start in, so they are not
        // counted either.
        if (!c->loop) continue;
        ++loops;
        for (const TransformCurve& curve : c->curves) {
            // A curve with a single key holds one value and has nothing to close, and one without
            // keys must not be asked for its front or back.
            if (curve.rotation.keys.size() > 1) {
                EXPECT_LT(Angle(curve.rotation.keys.front(), curve.rotation.keys.back()), 0.05f)
                    << rel << " " << curve.path;
            }
            // Rotation and position are tested apart because a curve may carry keys for one and
            // not for the other.
            if (curve.position.keys.size() > 1) {
                EXPECT_LT(Distance(curve.position.keys.front(), curve.position.keys.back()), 1e-3f)
                    << rel << " " << curve.path;
            }
        }
    }
    // Without a minimum the test would pass on a directory that held no looping clips, having
    // compared nothing.
    EXPECT_GT(loops, 40);
}

namespace {

/// A character of a rig playing one clip, for measuring its feet.
struct Walker {
    // Each Walker has its own engine, so no case sees the objects of another. The raw pointers
    // below refer to objects in this engine's scene and must not be used after the Walker is gone.
    Engine engine;
    GameObject* go = nullptr;
    Transform* foot = nullptr;
    Walker(const std::string& rig, const std::string& clip, bool rootMotion) {
        go = engine.activeScene().CreateObject("Walker");
        // Kept off while the components are added and filled in, so that activation finds the rig
        // and the controller already in place.
        go->SetActive(false);
        auto* r = go->AddComponent<Rig>();
        r->rig = engine.assets().Load<RigDesc>(rig);
        auto* a = go->AddComponent<Animator>();
        a->applyRootMotion = rootMotion;
        // The clip's path is spliced into the JSON: the first raw string ends just after the
        // opening quote of the motion value and the last begins with its closing quote. A path
        // containing a quote or backslash would break the text.
        a->controller = PutController(
            engine, "walker", R"({"layers": [{"states": [{"name": "Walk", "motion": ")" + clip + R"("}]}]})");
        go->SetActive(true);
        // Only the left foot is measured. The bone is fetched after activation and may be null,
        // which the test asserts against.
        foot = r->GetBone(HumanBone::LeftFoot);
    }
};

}  // namespace

// Plays two cycles of each gait at 120 Hz and records where the ankle is and whether the foot is
// level. The distance travelled is then compared with the speed, and the ankle's movement is
// measured over the frames in which the foot is on the ground.
TEST(Content, locomotion_moves_at_its_speed_with_planted_feet) {
    struct Case {
        const char* rig;
        const char* clip;
        float speed;      // metres per second along the facing
        bool rootMotion;  // false: in place, the agent carries it at `speed`
    };
    // Hero speeds are the clips' own; the hero controller adds its 1.15 (walk 1.6, run 4, sprint 6.5).
    const Case cases[] = {{"rigs/hero.json", "clips/hero/walk_fwd.json", 1.4f, true},
                          {"rigs/hero.json", "clips/hero/run_fwd.json", 3.5f, true},
                          {"rigs/hero.json", "clips/hero/sprint_fwd.json", 5.65f, true},
                          {"rigs/hero.json", "clips/hero/walk_back.json", -1.0f, true},
                          {"rigs/guard.json", "clips/guard/walking.json", 1.5f, false},
                          {"rigs/guard.json", "clips/guard/run.json", 3.0f, false},
                          {"rigs/civilian.json", "clips/civilian/walking.json", 1.0f, false},
                          {"rigs/civilian.json", "clips/civilian/run.json", 2.0f, false}};
    for (const Case& c : cases) {
        Walker w(c.rig, c.clip, c.rootMotion);
        ASSERT_NE(w.foot, nullptr);
        const float dt = 1 / 120.0f;
        const float length = w.engine.assets().Load<AnimationClip>(c.clip)->length;
        // Rounded, not truncated, because a quotient that lands just under a whole number would
        // lose a frame. The guard's 1.1 s walk gives 2 * 1.1 * 120 = 264 frames.
        const int frames = static_cast<int>(std::lround(2 * length / dt));
        std::vector<Vec3> ankle;
        std::vector<bool> flat;
        for (int i = 0; i < frames; ++i) {
            w.engine.Frame(dt);
            // In place: add the distance the agent would have carried the character.
            const Vec3 carried =
                c.rootMotion ? Vec::zero : Vec3(0, 0, c.speed * dt * static_cast<float>(i + 1));
            // The carried distance counts i + 1 frames because this frame has already run: after
            // the first one the guard's walk is 1.5 / 120 = 0.0125 m ahead. Without it an in-place
            // foot would appear to slide backwards at full walking speed.
            ankle.push_back(w.foot->position() + carried);
            // The foot's forward axis in world space. It has length 1, so its y is the sine of the
            // foot's pitch, and the limit of 0.003 is about 0.17 degrees.
            const Vec3 toes = w.foot->rotation() * Vec::forward;
            flat.push_back(std::abs(toes.y) < 0.003f);
        }
        if (c.rootMotion) {
            // Two whole cycles, so the expected distance is speed times twice the length; walking
            // back has a negative speed and must end at negative z. In-place clips are left out
            // because their object does not move.
            EXPECT_NEAR(w.go->transform().position().z, c.speed * 2 * length, 0.02f) << c.clip;
        }
        // While the foot is flat on the ground it must not slide.
        float low = 1e9f;
        // The lowest ankle height of the run stands in for the ground, which spares the test a
        // fixed height for each rig.
        for (const Vec3& a : ankle) low = std::min(low, a.y);
        // The limit applied to this below is 0.08 m/s up to a speed of 2 m/s and 4 percent of the
        // speed beyond that, so the sprint at 5.65 m/s may reach about 0.23 m/s.
        float worst = 0;
        int planted = 0;
        // Starts at 1 because each step compares a sample with the one before it. Both must be
        // down, otherwise the frame of touching down or lifting off would be counted as sliding.
        for (std::size_t i = 1; i < ankle.size(); ++i) {
            // Flat and on the ground (the heel and toe rolls move the ankle by design).
            const bool down =
                flat[i] && flat[i - 1] && ankle[i].y < low + 0.004f && ankle[i - 1].y < low + 0.004f;
            if (!down) continue;
            ++planted;
            const Vec3 d = ankle[i] - ankle[i - 1];
            // Horizontal movement only, turned into a speed so that it can be set against the
            // gait: half a millimetre in one frame is 0.0005 * 120 = 0.06 m/s.
            worst = std::max(worst, std::sqrt(d.x * d.x + d.z * d.z) / dt);
        }
        // If no frame counted as planted, the worst slide would stay 0 and the next check would
        // pass without having measured anything.
        EXPECT_GT(planted, 5) << c.clip << ": the foot never rests flat";
        // Sampled keys leave a trace of drift; it must stay far below the travel speed.
        EXPECT_LT(worst, std::max(0.08f, 0.04f * std::abs(c.speed)))
            << c.clip << ": a planted foot slides (m/s)";
    }
}

// Reads root motion straight from the clips, with no character or animator, so blending and
// controller speeds play no part in the numbers.
TEST(Content, jumps_move_ahead_at_a_steady_pace_of_their_gait) {
    Engine engine;
    struct Case {
        const char* clip;
        float speed;  // metres per second forward; 0: no root motion at all
    };
    const Case cases[] = {{"jump_start", 0},         {"jump_air", 0},         {"jump_land", 0},
                          {"jump_walk_start", 1.4f}, {"jump_walk_air", 1.4f}, {"jump_run_start", 3.5f},
                          {"jump_run_air", 3.5f},    {"jump_land_run", 3.5f}, {"jump_sprint_start", 5.65f},
                          {"jump_sprint_air", 5.65f}};
    for (const Case& c : cases) {
        Asset<AnimationClip> clip =
            engine.assets().Load<AnimationClip>(std::string("clips/hero/") + c.clip + ".json");
        ASSERT_TRUE(clip) << c.clip;
        // A standing jump must carry no root motion at all; tracks that merely add up to zero
        // would not do.
        EXPECT_EQ(clip->HasRootMotion(), c.speed > 0) << c.clip;
        // Every tenth of the clip at the same pace: a blend in or out of the gait keeps its speed.
        const double slice = static_cast<double>(clip->length) / 10;
        for (int i = 0; i < 10; ++i) {
            // Ten windows laid end to end cover the clip once. Comparing each window, not just the
            // total, catches a clip that speeds up and slows down around the right average.
            const RootDelta d = clip->RootMotion(slice * i, slice * (i + 1));
            // The window's distance divided by its duration gives metres per second, so a walking
            // jump passes between 1.38 and 1.42 in every tenth.
            EXPECT_NEAR(d.position.z / static_cast<float>(slice), c.speed, 0.02f) << c.clip << " tenth " << i;
            EXPECT_NEAR(d.position.x, 0, 1e-4f) << c.clip;
            EXPECT_NEAR(d.position.y, 0, 1e-4f) << c.clip << ": the body's rise and fall are the physics'";
            // The heading must not turn either, or the forward direction would drift in the course
            // of the jump.
            EXPECT_NEAR(d.yaw, 0, 1e-3f) << c.clip;
        }
    }
}

// Builds each rig on an object to check its bones in world space, then looks up the variants in
// the rig descriptions without building anything.
TEST(Content, rigs_have_the_bones_attachments_and_variants_the_prefabs_use) {
    Engine engine;
    for (const char* path : {"rigs/hero.json", "rigs/guard.json", "rigs/civilian.json"}) {
        GameObject* go = engine.activeScene().CreateObject(path);
        go->SetActive(false);
        auto* r = go->AddComponent<Rig>();
        r->rig = engine.assets().Load<RigDesc>(path);
        ASSERT_TRUE(r->rig) << path;
        // Switched on only after the rig is assigned, and before bones are asked for.
        go->SetActive(true);
        // Runs over the enum's values from 0 up to but not including LeftToes, so it depends on
        // the order of HumanBone: a bone placed from LeftToes onward is not required here.
        for (int b = 0; b < static_cast<int>(HumanBone::LeftToes); ++b)
            EXPECT_NE(r->GetBone(static_cast<HumanBone>(b)), nullptr)
                << path << " " << HumanBoneName(static_cast<HumanBone>(b));
        // Spelling and case count: the head bone is lower case and the hips are capitalised.
        EXPECT_EQ(r->GetBone(HumanBone::Head)->gameObject().name(), "head");
        EXPECT_EQ(r->GetBone(HumanBone::Hips)->gameObject().name(), "Hips");
        for (const char* a :
             {"WeaponHand_R", "WeaponHand_L", "BackHolster", "BowHolster", "Quiver", "HeadTop"})
            EXPECT_NE(r->Find(a), nullptr) << path << " " << a;
        // Hip axes: +z out of the belly, +y to the right, +x toward the feet.
        const Quat hips = r->GetBone(HumanBone::Hips)->rotation();
        // The dot product of two unit vectors is the cosine of the angle between them, so 0.99
        // allows about 8 degrees. World axes can serve as the body's own because the object is
        // created without being turned.
        EXPECT_GT(glm::dot(hips * Vec::forward, Vec::forward), 0.99f);
        EXPECT_GT(glm::dot(hips * Vec::up, Vec::right), 0.99f);
        EXPECT_GT(glm::dot(hips * Vec::right, Vec::down), 0.99f);
        // Standing in the rest pose: soles on the ground, head near 1.75 m.
        EXPECT_NEAR(r->GetBone(HumanBone::LeftFoot)->position().y, 0.085f, 0.01f) << path;
        // Measured at the head bone, which lies below the top of the head; 1.52 to 1.68 m passes.
        EXPECT_NEAR(r->GetBone(HumanBone::Head)->position().y, 1.6f, 0.08f) << path;
    }
    // Variants belong to the shared rig description, so one lookup per name is enough and no
    // character is needed.
    Asset<RigDesc> guard = engine.assets().Load<RigDesc>("rigs/guard.json");
    for (const char* v : {"Guard", "SwordGuard", "CaptainGuard", "CaptainFighter", "ShieldGuard",
                          "TowerCaptain", "PersonalGuard", "Gladiator", "King"})
        EXPECT_NE(guard->FindVariant(v), nullptr) << v;
    Asset<RigDesc> civilian = engine.assets().Load<RigDesc>("rigs/civilian.json");
    for (const char* v : {"male", "female", "priest", "prisoner", "bystander"})
        EXPECT_NE(civilian->FindVariant(v), nullptr) << v;
}
