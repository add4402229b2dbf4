// The animator controllers: the hero's base, climb, swim and fly controllers with every
// parameter, state name and tag the game's code uses, the intro and fly-through cut-scene
// controllers, and the small UI ones.
#include "controllers.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "clips.h"

namespace gen {

namespace {

using Json = nlohmann::json;

// Builds animator controllers as JSON from the bottom up: clip paths and conditions go into
// transitions, transitions into states, and states into machines and layers, which Controllers
// writes out one file at a time. States refer to each other by plain strings, so a renamed state
// must be renamed in the transitions that lead to it. Transition lists keep the order they are
// written in and run from the special case to the general one, with an unconditional fallback
// last. The four hero controllers start from the same parameters and differ in their states.
const std::string kHero = "clips/hero/";

// Returns JSON rather than a string so that a clip path and a blend tree can be passed wherever a
// motion is expected.
Json Clip(const std::string& name) {
    return kHero + name + ".json";
}

Json Param(const std::string& name, const std::string& type) {
    return Json{{"name", name}, {"type", type}};
}

// A condition is a small array of parameter, test and, for the comparing tests, a value. If and
// IfNot carry no value and serve both bools and triggers.
Json If(const std::string& p) {
    return Json::array({p, "If"});
}
Json IfNot(const std::string& p) {
    return Json::array({p, "IfNot"});
}
Json Gt(const std::string& p, float v) {
    return Json::array({p, "Greater", v});
}
Json Lt(const std::string& p, float v) {
    return Json::array({p, "Less", v});
}
// Takes an int because its callers compare RandomM, which is declared as an int parameter.
Json Eq(const std::string& p, int v) {
    return Json::array({p, "Equals", v});
}

// One transition as the tables below write it. The fields are filled by position, so their order
// matters: inserting one in the middle would shift the values in the brace lists.
struct T {
    // A state's name, a "Machine.State" path, or a machine's bare name to enter at its default
    // state, as "PunchCombo" does with Punch1.
    std::string to;
    // The conditions must hold together. An "or" is written as two transitions to the same target,
    // and an empty list leaves the exit time alone to decide.
    std::vector<Json> when;
    float duration = 0.15f;
    // In lengths of the state's clip, so 0.9 is near its end and values above 1 count further
    // loops. Left empty, the transition does not wait for the clip.
    std::optional<float> exit;
    bool self = false;
    /// The target's own transitions may cut this one short (a landing during a blend).
    bool interruptible = false;
};

// Optional keys are written only when set, so a missing key stands for the default. The exit time
// is tested for presence, not for its value, so an exit time of 0 would still be written.
Json Tr(const T& t) {
    Json j{{"to", t.to}, {"duration", t.duration}};
    if (!t.when.empty()) j["conditions"] = t.when;
    if (t.exit) j["exitTime"] = *t.exit;
    if (t.self) j["canTransitionToSelf"] = true;
    if (t.interruptible) j["interruptible"] = true;
    return j;
}

// An empty tag, a null motion and an empty transition list leave their keys out. The transitions
// are written in the order of the list, which the callers use as priority.
Json State(const std::string& name, const std::string& tag, const Json& motion,
           const std::vector<T>& out = {}) {
    Json j{{"name", name}};
    if (!tag.empty()) j["tag"] = tag;
    if (!motion.is_null()) j["motion"] = motion;
    Json tr = Json::array();
    for (const T& t : out) tr.push_back(Tr(t));
    if (!tr.empty()) j["transitions"] = tr;
    return j;
}

// The default has to be the name of one of the given states; it is where a transition to the bare
// machine name arrives.
Json Machine(const std::string& name, const std::string& def, std::vector<Json> states) {
    return Json{{"name", name}, {"defaultState", def}, {"states", states}};
}

// Callers list the children by rising threshold, for example -1, 0, 1 for back, idle and forward.
Json Blend1D(const std::string& p, const std::vector<std::pair<float, Json>>& children) {
    Json c = Json::array();
    for (const auto& [t, m] : children) c.push_back(Json{{"threshold", t}, {"motion", m}});
    return Json{{"blend", "1D"}, {"parameter", p}, {"children", c}};
}

/// The usual four-way blend on the stick: idle at the centre and a clip per direction.
Json Blend2D(const Json& idle, const std::string& prefix) {
    Json c = Json::array();
    c.push_back(Json{{"position", {0, 0}}, {"motion", idle}});
    // The prefix must have a clip for all four directions: "run_" needs run_fwd, run_back,
    // run_left and run_right.
    c.push_back(Json{{"position", {0, 1}}, {"motion", Clip(prefix + "fwd")}});
    c.push_back(Json{{"position", {0, -1}}, {"motion", Clip(prefix + "back")}});
    c.push_back(Json{{"position", {-1, 0}}, {"motion", Clip(prefix + "left")}});
    c.push_back(Json{{"position", {1, 0}}, {"motion", Clip(prefix + "right")}});
    return Json{{"blend", "2D"}, {"parameters", {"AxisX", "AxisY"}}, {"children", c}};
}

// For gaits without a full set of their own clips, such as the sprint, which borrows the run's
// back and side clips.
Json Blend2D(const Json& idle, const Json& fwd, const Json& back, const Json& left, const Json& right) {
    Json c = Json::array();
    c.push_back(Json{{"position", {0, 0}}, {"motion", idle}});
    c.push_back(Json{{"position", {0, 1}}, {"motion", fwd}});
    c.push_back(Json{{"position", {0, -1}}, {"motion", back}});
    c.push_back(Json{{"position", {-1, 0}}, {"motion", left}});
    c.push_back(Json{{"position", {1, 0}}, {"motion", right}});
    return Json{{"blend", "2D"}, {"parameters", {"AxisX", "AxisY"}}, {"children", c}};
}

/// Parameters every hero controller carries: the code writes them in every mode.
std::vector<Json> SharedParams() {
    // A parameter added here lands in the base, climb, swim and fly controllers alike.
    std::vector<Json> p;
    for (const char* f : {"AxisX", "AxisY", "MouseX"}) p.push_back(Param(f, "float"));
    for (const char* b : {"Grounded", "Sword", "Bow", "Rifle", "Pistol", "Attack1", "Attack2", "defend",
                          "isDied01", "isDied02"})
        p.push_back(Param(b, "bool"));
    for (const char* t : {"gotHit", "defendTig"}) p.push_back(Param(t, "trigger"));
    return p;
}

/// Back to the stance the weapons call for, at an exit time.
std::vector<T> Back(float exit, float duration = 0.15f) {
    // The unconditional MoveTree must stay last, since it would otherwise win over both weapons.
    // With Sword and Bow both set, the sword comes first.
    return {{"SwordMove", {If("Sword")}, duration, exit},
            {"BowMove", {If("Bow")}, duration, exit},
            {"MoveTree", {}, duration, exit}};
}

/// State names of a leap: "RunJump" and "RunInAir" for "run".
std::string LeapState(const LeapSpec& l, const std::string& part) {
    std::string n = l.name;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return n + part;
}

/// Leaving the ground from a gait whose forward clip moves at `gaitSpeed` at full stick: the
/// leap whose pace is nearest the gait's pace at this stick (chosen at take-off, so the
/// flight keeps that momentum whatever the stick does in the air), else the standing jump.
/// Running off an edge keeps the pace the same way.
std::vector<T> Takeoffs(float gaitSpeed) {
    std::vector<LeapSpec> leaps = HeroLeaps();
    std::vector<T> jumps, falls;
    // Goes from the fastest leap to the slowest, because a stick beyond a high threshold is also
    // beyond the lower ones and the first match should be the fastest. Testing before decrementing
    // ends the unsigned index at 0 without wrapping.
    for (std::size_t i = leaps.size(); i-- > 0;) {
        // Below the slowest leap lies the standing jump, which counts as pace 0.
        const float slower = i == 0 ? 0.0f : leaps[i - 1].speed;
        // The stick position where the gait's pace is midway between this leap and the next slower
        // one, rounded to hundredths. For leaps of 2 and 4 m/s and a gait of 4 m/s it is 50 * 6 /
        // 4 = 75, so 0.75: above that the faster leap is taken.
        const float axis = std::round(50 * (leaps[i].speed + slower) / gaitSpeed) / 100;
        // The stick ends at 1 and the test is "greater", so this gait could never reach the leap.
        // Slower leaps may still fit, so the loop goes on.
        if (axis >= 1) continue;
        jumps.push_back({LeapState(leaps[i], "Jump"), {If("Jump"), If("Grounded"), Gt("AxisY", axis)}, 0.1f});
        falls.push_back({LeapState(leaps[i], "InAir"), {IfNot("Grounded"), Gt("AxisY", axis)}, 0.25f});
        // A fall blends in over 0.25 s, and the ground may come back sooner, as on a small step.
        // The air state's own landing transitions can then cut in.
        falls.back().interruptible = true;
    }
    // Without a stick condition, this takes what the leaps above left over, so it has to follow
    // them.
    jumps.push_back({"Jump", {If("Jump"), If("Grounded")}, 0.1f});
    falls.push_back({"InAir", {IfNot("Grounded")}, 0.25f});
    falls.back().interruptible = true;
    jumps.insert(jumps.end(), falls.begin(), falls.end());
    return jumps;
}

/// Leaving a locomotion state: vaults, jumps, falls, attacks, weapons, dormant moves, gaits.
std::vector<T> LocoExits(const std::string& self, float gaitSpeed) {
    std::vector<T> t;
    // Vaults share the Jump flag with the take-offs and therefore come before them; otherwise a
    // jump at a wall would win. RandomM picks one of three, and a value outside 0 to 2 falls
    // through to an ordinary jump.
    for (int k = 0; k < 3; ++k) {
        const std::string v = "LedgeJump.Vault" + std::to_string(k);
        t.push_back({v, {If("Jump"), If("WallLow"), Eq("RandomM", k)}, 0.1f});
        // The same target again for the other wall flag, since the conditions within one
        // transition are all required.
        t.push_back({v, {If("Jump"), If("WallHigh"), Eq("RandomM", k)}, 0.1f});
    }
    for (const T& j : Takeoffs(gaitSpeed)) t.push_back(j);
    // The bare-handed blows need both weapons put away. With a weapon flag set, the draw
    // transitions further down lead to the armed stance and its own attacks.
    t.push_back({"PunchCombo", {If("Attack1"), IfNot("Sword"), IfNot("Bow")}, 0.08f});
    t.push_back({"KickCombo", {If("Attack2"), IfNot("Sword"), IfNot("Bow")}, 0.08f});
    t.push_back({"Throw", {If("Throw")}, 0.1f});
    t.push_back({"SwordDraw", {If("Sword")}, 0.1f});
    t.push_back({"BowDraw", {If("Bow")}, 0.1f});
    for (const char* e : {"F", "B", "L", "R"})
        t.push_back({std::string("Evade.") + e, {If(std::string("Evade_") + e)}, 0.1f});
    // Dances count from 1 while vaults count from 0, though both read RandomM. A dance asked for
    // with RandomM at 0 matches none of these.
    for (int d = 1; d <= 3; ++d)
        t.push_back({"Dance" + std::to_string(d), {If("Dance"), Eq("RandomM", d)}, 0.2f});
    t.push_back({"Pull", {If("Pull")}, 0.2f});
    t.push_back({"Push", {If("Push")}, 0.2f});
    // MoveTree is the hub: the gaits are entered from it and lead back to it. Changing from walk
    // to sprint therefore passes through MoveTree once the walk flag clears. With several flags
    // set there, the order is balance, walk, sprint, sneak.
    if (self == "MoveTree") {
        t.push_back({"BalanceTree", {If("Balancing")}, 0.3f});
        t.push_back({"WalkTree", {If("Walking")}, 0.25f});
        t.push_back({"SprintTree", {If("Sprinting")}, 0.25f});
        t.push_back({"SneakTree", {If("Sneaking")}, 0.25f});
    } else if (self == "BalanceTree") {
        t.push_back({"MoveTree", {IfNot("Balancing")}, 0.3f});
    } else {
        // Depends on the exact paths HeroBase passes as self. Any other name is taken for the
        // sneak, so a new gait needs its own case here.
        const std::string flag = self == "WalkTree.TreeW"     ? "Walking"
                                 : self == "SprintTree.TreeS" ? "Sprinting"
                                                              : "Sneaking";
        t.push_back({"BalanceTree", {If("Balancing")}, 0.3f});
        t.push_back({"MoveTree", {IfNot(flag)}, 0.25f});
    }
    return t;
}

Json HeroBase() {
    std::vector<Json> params = SharedParams();
    for (const char* b :
         {"Walking",  "Sprinting", "Sneaking", "Jump",     "CanLand", "Throw",     "Balancing", "WallRunL",
          "WallRunR", "WallRunUp", "WallLow",  "WallHigh", "StandUp", "isRealive", "Top",       "Dance",
          "Pull",     "Push",      "Evade_F",  "Evade_B",  "Evade_L", "Evade_R"})
        params.push_back(Param(b, "bool"));
    params.push_back(Param("RandomM", "int"));

    // Used as the centre of the run blend, so with the stick at rest the hero turns on the spot
    // after MouseX.
    const Json idleTurn =
        Blend1D("MouseX", {{-1, Clip("turn_left")}, {0, Clip("idle")}, {1, Clip("turn_right")}});
    std::vector<Json> states;
    // The unarmed, sword and bow stances share this pace, so the same stick picks the same leap in
    // each of them.
    const float runPace = HeroRun().speed;
    states.push_back(
        State("MoveTree", "MoveTree", Blend2D(idleTurn, "run_"), LocoExits("MoveTree", runPace)));
    states.push_back(State(
        "BalanceTree", "Balance",
        Blend1D("AxisY", {{-1, Clip("balance_back")}, {0, Clip("balance_idle")}, {1, Clip("balance_walk")}}),
        LocoExits("BalanceTree", 0.7f)));  // balance_walk's pace: too slow for any leap
    // The standing jump and one leap per gait pace: take-off, then the air loop until the
    // ground comes back (or a second has passed: the long fall).
    std::vector<T> air = {{"WallRun.RunL", {If("WallRunL")}, 0.1f},
                          {"WallRun.RunR", {If("WallRunR")}, 0.1f},
                          {"WallRun.RunUp", {If("WallRunUp")}, 0.1f},
                          {"Land", {If("Grounded"), If("CanLand")}, 0.1f},
                          {"SwordMove", {If("Grounded"), IfNot("CanLand"), If("Sword")}, 0.15f},
                          {"BowMove", {If("Grounded"), IfNot("CanLand"), If("Bow")}, 0.15f},
                          {"MoveTree", {If("Grounded"), IfNot("CanLand")}, 0.15f},
                          {"Fall", {IfNot("Grounded")}, 0.3f, 1.0f / kJumpAirLoop}};
    // Touching down while the fall blends in lands at once.
    air.back().interruptible = true;
    // Take-off states do not look at Grounded, which may still be true just after leaving the
    // ground. They hand over to the air loop at 0.9 of the clip.
    states.push_back(State("Jump", "Jump", Clip("jump_start"), {{"InAir", {}, 0.1f, 0.9f}}));
    // The exit time of the fall counts loops: 1 / 0.6 is about 1.67 loops of 0.6 s, which makes
    // one second. On touching down, CanLand decides between the landing clip and going straight
    // back to the stance.
    states.push_back(State("InAir", "Jump", Clip("jump_air"), air));
    // Adds a take-off and an air state per leap, named by the same LeapState that Takeoffs uses
    // for its targets. They share one exit list, so wall runs, landings and long falls work alike
    // from every leap.
    for (const LeapSpec& l : HeroLeaps()) {
        states.push_back(State(LeapState(l, "Jump"), "Jump", Clip("jump_" + l.name + "_start"),
                               {{LeapState(l, "InAir"), {}, 0.1f, 0.9f}}));
        states.push_back(State(LeapState(l, "InAir"), "Jump", Clip("jump_" + l.name + "_air"), air));
    }
    // The landing follows the stick: in place, or running on out of it.
    states.push_back(State(
        "Land", "Land", Blend1D("AxisY", {{0, Clip("jump_land")}, {1, Clip("jump_land_run")}}), Back(0.75f)));
    // Without an exit time, the fall lasts until the ground comes back, however deep it is.
    states.push_back(State("Fall", "Fall", Clip("fall"), {{"Land", {If("Grounded")}, 0.1f}}));
    states.push_back(State("Throw", "Action", Clip("throw_star"), {{"MoveTree", {}, 0.15f, 0.85f}}));
    states.push_back(State("SwordDraw", "", Clip("sword_draw"), {{"SwordMove", {}, 0.05f, 0.95f}}));
    // Putting the sword away comes before the attacks, so a cleared Sword flag wins over a pressed
    // button.
    std::vector<T> sword = {{"SwordHolster", {IfNot("Sword")}, 0.1f},
                            {"SwordCombo_L", {If("Attack1"), If("Sword")}, 0.08f},
                            {"SwordCombo_R", {If("Attack2"), If("Sword")}, 0.08f}};
    for (const T& j : Takeoffs(runPace)) sword.push_back(j);
    // Carries the same tag as the unarmed MoveTree, so a test on the tag sees one kind of
    // locomotion whatever the weapon.
    states.push_back(State("SwordMove", "MoveTree", Blend2D(Clip("sword_idle"), "sword_run_"), sword));
    states.push_back(State("SwordHolster", "", Clip("sword_holster"), {{"MoveTree", {}, 0.05f, 0.95f}}));
    states.push_back(State("BowDraw", "", Clip("bow_draw"), {{"BowMove", {}, 0.05f, 0.95f}}));
    std::vector<T> bow = {{"BowHolster", {IfNot("Bow")}, 0.1f},
                          {"BowShoot", {If("Attack1"), If("Bow")}, 0.1f}};
    for (const T& j : Takeoffs(runPace)) bow.push_back(j);
    states.push_back(State("BowMove", "MoveTree", Blend2D(Clip("bow_idle"), "bow_run_"), bow));
    states.push_back(State("BowHolster", "", Clip("bow_holster"), {{"MoveTree", {}, 0.05f, 0.95f}}));
    // With Attack1 still set at 0.8 the shot leads into another one. Otherwise it runs on to 0.95
    // and returns to the bow stance.
    states.push_back(State("BowShoot", "Shoot", Clip("bow_shoot"),
                           {{"BowShoot", {If("Attack1")}, 0.1f, 0.8f}, {"BowMove", {}, 0.15f, 0.95f}}));
    // Ends through Back, so a hit taken with a weapon drawn returns to that weapon's stance and
    // not to bare hands.
    states.push_back(State("GotHit", "GotHit", Clip("got_hit"), Back(0.9f)));
    states.push_back(State("Defend", "Defend", Clip("defend"), Back(0.9f)));
    // No exit time: the hero stays down until isRealive is set, and then Realive leads to
    // MoveTree.
    states.push_back(State("Death01", "Death", Clip("death01"), {{"Realive", {If("isRealive")}, 0.3f}}));
    states.push_back(State("Death02", "Death", Clip("death02"), {{"Realive", {If("isRealive")}, 0.3f}}));
    states.push_back(State("Realive", "Realive", Clip("realive"), {{"MoveTree", {}, 0.2f, 0.95f}}));
    states.push_back(State("StandUp0", "StandUp", Clip("standup0"), {{"MoveTree", {}, 0.2f, 0.95f}}));
    states.push_back(State("StandUp1", "StandUp", Clip("standup1"), {{"MoveTree", {}, 0.2f, 0.95f}}));
    for (int d = 1; d <= 3; ++d)
        states.push_back(State("Dance" + std::to_string(d), "Dance", Clip("dance" + std::to_string(d)),
                               {{"MoveTree", {}, 0.3f, 1.0f}}));
    states.push_back(State("Pull", "Action", Clip("pull"), {{"MoveTree", {}, 0.2f, 0.9f}}));
    states.push_back(State("Push", "Action", Clip("push"), {{"MoveTree", {}, 0.2f, 0.9f}}));

    std::vector<Json> machines;
    // Each gait is a machine with a single state, so LocoExits can enter it by the machine's name.
    // The state passes its full path and its own pace, which gives each gait its own stick
    // thresholds for the leaps.
    machines.push_back(Machine("WalkTree", "TreeW",
                               {State("TreeW", "WalkTree", Blend2D(Clip("idle"), "walk_"),
                                      LocoExits("WalkTree.TreeW", HeroWalk().speed))}));
    machines.push_back(Machine("SprintTree", "TreeS",
                               {State("TreeS", "SprintTree",
                                      Blend2D(Clip("idle"), Clip("sprint_fwd"), Clip("run_back"),
                                              Clip("run_left"), Clip("run_right")),
                                      LocoExits("SprintTree.TreeS", HeroSprint().speed))}));
    machines.push_back(Machine("SneakTree", "TreeSn",
                               {State("TreeSn", "SneakTree", Blend2D(Clip("sneak_idle"), "sneak_"),
                                      LocoExits("SneakTree.TreeSn", 1.0f))}));  // sneak_fwd's pace
    {
        std::vector<Json> v;
        // The names complete the "LedgeJump.Vault0" to "LedgeJump.Vault2" targets in LocoExits, so
        // both loops must keep the same count.
        for (int k = 0; k < 3; ++k)
            v.push_back(State("Vault" + std::to_string(k), "LedgeJump", Clip("vault" + std::to_string(k)),
                              Back(0.95f)));
        machines.push_back(Machine("LedgeJump", "Vault0", v));
    }
    // Combos: the next blow is decided a little after the code's own check (0.7 of the first
    // blow), so a press that was let go has been cleared by then.
    machines.push_back(
        Machine("PunchCombo", "Punch1",
                {State("Punch1", "Attack1", Clip("punch1"),
                       {{"Punch2", {If("Attack1")}, 0.08f, 0.8f}, {"MoveTree", {}, 0.2f, 0.8f}}),
                 State("Punch2", "Attack1", Clip("punch2"), {{"MoveTree", {}, 0.2f, 0.9f}})}));
    machines.push_back(
        Machine("KickCombo", "Kick1",
                {State("Kick1", "Attack2", Clip("kick1"),
                       {{"Kick2", {If("Attack2")}, 0.08f, 0.8f}, {"MoveTree", {}, 0.2f, 0.8f}}),
                 State("Kick2", "Attack2", Clip("kick2"), {{"MoveTree", {}, 0.2f, 0.9f}})}));
    // Sword chains: decided at 0.6, after the code clears a released button at 0.4.
    machines.push_back(
        Machine("SwordCombo_L", "slash1",
                {State("slash1", "Attack1", Clip("slash1"),
                       {{"slash2", {If("Attack1")}, 0.06f, 0.6f}, {"SwordMove", {}, 0.15f, 0.6f}}),
                 State("slash2", "Attack1", Clip("slash2"),
                       {{"slash2.5", {If("Attack1")}, 0.06f, 0.6f}, {"SwordMove", {}, 0.15f, 0.6f}}),
                 State("slash2.5", "Attack1", Clip("slash2_5"), {{"SwordMove", {}, 0.15f, 0.9f}})}));
    machines.push_back(
        Machine("SwordCombo_R", "slash3",
                {State("slash3", "Attack2", Clip("slash3"),
                       {{"slash4", {If("Attack2")}, 0.06f, 0.6f}, {"SwordMove", {}, 0.15f, 0.6f}}),
                 State("slash4", "Attack2", Clip("slash4"),
                       {{"slash5", {If("Attack2")}, 0.06f, 0.6f}, {"SwordMove", {}, 0.15f, 0.6f}}),
                 State("slash5", "Attack2", Clip("slash5"), {{"SwordMove", {}, 0.15f, 0.9f}})}));
    {
        // The three wall runs differ in name, clip and flag. A jump comes first, then reaching the
        // ground, and losing the wall's flag drops the hero into the standing jump's air loop.
        auto run = [](const std::string& name, const std::string& clip, const std::string& flag) {
            return State(name, "WallRun", Clip(clip),
                         {{"Jump", {If("Jump")}, 0.1f},
                          {"MoveTree", {If("Grounded")}, 0.2f},
                          {"InAir", {IfNot(flag)}, 0.2f}});
        };
        machines.push_back(
            Machine("WallRun", "RunL",
                    {run("RunL", "wall_run_left", "WallRunL"), run("RunR", "wall_run_right", "WallRunR"),
                     run("RunUp", "wall_run_up", "WallRunUp")}));
    }
    {
        std::vector<Json> e;
        // The letters must match both the "Evade." targets and the Evade_ parameters in LocoExits.
        const std::pair<const char*, const char*> dirs[] = {
            {"F", "evade_fwd"}, {"B", "evade_back"}, {"L", "evade_left"}, {"R", "evade_right"}};
        for (const auto& [n, c] : dirs)
            e.push_back(State(n, "Evade", Clip(c), {{"MoveTree", {}, 0.15f, 0.9f}}));
        machines.push_back(Machine("Evade", "F", e));
    }
    // Reachable from every state of the layer. One gotHit trigger serves death and flinch: the
    // died flags choose the death, and GotHit requires both to be clear. The nullopt fills the
    // exit time's place so that the last value reaches self, which lets a new hit restart the
    // clip. The stand-ups leave it off, so a StandUp flag that stays set does not restart them.
    const std::vector<T> any = {
        {"Death01", {If("gotHit"), If("isDied01")}, 0.15f, std::nullopt, true},
        {"Death02", {If("gotHit"), If("isDied02")}, 0.15f, std::nullopt, true},
        {"GotHit", {If("gotHit"), IfNot("isDied01"), IfNot("isDied02")}, 0.1f, std::nullopt, true},
        {"Defend", {If("defendTig"), IfNot("isDied01"), IfNot("isDied02")}, 0.1f, std::nullopt, true},
        // Long enough to still run on the frame after the animator is switched back on.
        {"StandUp0", {If("StandUp"), Eq("RandomM", 0)}, 0.1f},
        {"StandUp1", {If("StandUp"), Eq("RandomM", 1)}, 0.1f},
    };
    Json anyJ = Json::array();
    for (const T& t : any) anyJ.push_back(Tr(t));
    Json base{{"name", "Base"},
              {"defaultState", "MoveTree"},
              {"states", states},
              {"machines", machines},
              {"anyState", anyJ}};
    // The two extra layers hold one state without a motion and so pose nothing themselves. They
    // are there for their IK pass, the feet starting at weight 0 and the aim at weight 1.
    Json feet{{"name", "FeetIK"}, {"weight", 0}, {"ikPass", true}, {"states", {State("Empty", "", nullptr)}}};
    Json aim{{"name", "Aim"}, {"weight", 1}, {"ikPass", true}, {"states", {State("Empty", "", nullptr)}}};
    return Json{{"name", "hero_base"}, {"parameters", params}, {"layers", {base, feet, aim}}};
}

Json HeroClimb() {
    std::vector<Json> params = SharedParams();
    for (const char* b : {"Climb", "ClimbShort", "ClimbDown", "ClimbDownShort", "Overhang", "Top",
                          "WallClimb", "CornerL", "CornerR", "HangL", "HangR", "Jump"})
        params.push_back(Param(b, "bool"));
    params.push_back(Param("RandomM", "int"));
    // From anywhere the hero hangs: the next move the code asks for.
    auto hangExits = [](const std::string& self) {
        // These moves are open from each state that uses the list. The short and the long climb
        // share one wind-up, and PreClimb or PreClimbDown then reads the flag again to tell them
        // apart.
        std::vector<T> t = {{"PullUp", {If("Top")}, 0.15f},
                            {"PreClimb", {If("Climb")}, 0.1f},
                            {"PreClimb", {If("ClimbShort")}, 0.1f},
                            {"PreClimbDown", {If("ClimbDown")}, 0.1f},
                            {"PreClimbDown", {If("ClimbDownShort")}, 0.1f},
                            {"WallClimbTree", {If("WallClimb")}, 0.2f},
                            {"OverhangSwing", {If("Overhang")}, 0.15f},
                            {"CornerL", {If("CornerL")}, 0.1f},
                            {"CornerR", {If("CornerR")}, 0.1f}};
        // An end state leaves out the transition to itself, as its flag stays set while the hero
        // hangs there.
        if (self != "HangEndL") t.push_back({"HangEndL", {If("HangL")}, 0.2f});
        if (self != "HangEndR") t.push_back({"HangEndR", {If("HangR")}, 0.2f});
        // Shimmying starts from Hang or from the opposite end: at the left end the way right is
        // open, and the way left is not offered.
        if (self == "Hang" || self == "HangEndL") t.push_back({"ShimmyR", {Gt("AxisX", 0.1f)}, 0.15f});
        if (self == "Hang" || self == "HangEndR") t.push_back({"ShimmyL", {Lt("AxisX", -0.1f)}, 0.15f});
        // Stops at the same 0.1 that started it. Reversing the stick goes through Hang, which then
        // starts the shimmy the other way.
        if (self == "ShimmyR") t.push_back({"Hang", {Lt("AxisX", 0.1f)}, 0.15f});
        if (self == "ShimmyL") t.push_back({"Hang", {Gt("AxisX", -0.1f)}, 0.15f});
        if (self == "HangEndL") t.push_back({"Hang", {IfNot("HangL")}, 0.2f});
        if (self == "HangEndR") t.push_back({"Hang", {IfNot("HangR")}, 0.2f});
        return t;
    };
    // ClimbIdle matches none of the named cases, so it gets the common moves and both ends but no
    // shimmy.
    std::vector<T> idle = hangExits("ClimbIdle");
    std::vector<Json> states;
    states.push_back(State("ClimbIdle", "", Clip("climb_idle"), idle));
    std::vector<T> pre;
    // The first variant is called plain "ClimbUp" and the others ClimbUp1 and ClimbUp2, matching
    // the states added below.
    for (int k = 0; k < 3; ++k)
        pre.push_back({k == 0 ? std::string("ClimbUp") : "ClimbUp" + std::to_string(k),
                       {If("Climb"), Eq("RandomM", k)},
                       0.1f,
                       0.9f});
    // Catches a RandomM outside 0 to 2, so a climb that was asked for still happens.
    pre.push_back({"ClimbUp", {If("Climb")}, 0.1f, 0.9f});
    pre.push_back({"ClimbUpShort", {If("ClimbShort")}, 0.1f, 0.9f});
    // If the flag was cleared during the wind-up, none of the climbs matches at 0.9 and the hero
    // is back in Hang at the clip's end.
    pre.push_back({"Hang", {}, 0.2f, 1.0f});
    states.push_back(State("PreClimb", "Pre", Clip("pre_climb"), pre));
    states.push_back(State("PreClimbDown", "Pre", Clip("pre_climb_down"),
                           {{"ClimbDown", {If("ClimbDown")}, 0.1f, 0.9f},
                            {"ClimbDownShort", {If("ClimbDownShort")}, 0.1f, 0.9f},
                            {"Hang", {}, 0.2f, 1.0f}}));
    // A climb has no exit time: it lasts until the code clears the flag that started it, so the
    // flag passed here must be the one that led to the state. A wall to climb takes precedence
    // over hanging.
    auto onto = [](const std::string& flag) {
        return std::vector<T>{{"WallClimbTree", {If("WallClimb")}, 0.2f}, {"Hang", {IfNot(flag)}, 0.2f}};
    };
    states.push_back(State("ClimbUp", "", Clip("climb_up0"), onto("Climb")));
    states.push_back(State("ClimbUp1", "", Clip("climb_up1"), onto("Climb")));
    states.push_back(State("ClimbUp2", "", Clip("climb_up2"), onto("Climb")));
    states.push_back(State("ClimbUpShort", "", Clip("climb_up_short"), onto("ClimbShort")));
    states.push_back(State("ClimbDown", "", Clip("climb_down"), onto("ClimbDown")));
    states.push_back(State("ClimbDownShort", "", Clip("climb_down_short"), onto("ClimbDownShort")));
    states.push_back(State("Hang", "", Clip("hang"), hangExits("Hang")));
    states.push_back(State("ShimmyR", "", Clip("shimmy_right"), hangExits("ShimmyR")));
    states.push_back(State("ShimmyL", "", Clip("shimmy_left"), hangExits("ShimmyL")));
    states.push_back(State("HangEndL", "", Clip("hang_end_left"), hangExits("HangEndL")));
    states.push_back(State("HangEndR", "", Clip("hang_end_right"), hangExits("HangEndR")));
    // Offers no other move, so the corner is finished before the hero can climb or shimmy again.
    states.push_back(State("CornerL", "", Clip("corner_left"), {{"Hang", {IfNot("CornerL")}, 0.1f}}));
    states.push_back(State("CornerR", "", Clip("corner_right"), {{"Hang", {IfNot("CornerR")}, 0.1f}}));
    states.push_back(State("OverhangSwing", "Oh", Clip("overhang_swing"), {{"Hang", {}, 0.2f, 0.95f}}));
    // The code reads the pull-up's normalised time up to 1.05 before it lets go.
    states.push_back(State("PullUp", "Top", Clip("pull_up"), {{"ClimbIdle", {}, 0.2f, 1.1f}}));
    states.push_back(State(
        "WallClimbTree", "",
        Blend1D("AxisY",
                {{-1, Clip("wall_climb_down")}, {0, Clip("wall_climb_idle")}, {1, Clip("wall_climb_up")}}),
        {{"Hang", {IfNot("WallClimb")}, 0.2f}, {"PreClimbDown", {If("ClimbDown")}, 0.1f}}));
    states.push_back(State("JumpOff", "Jump", Clip("jump_off"), {{"ClimbIdle", {}, 0.2f, 0.95f}}));
    // Jump leaves the wall from every climbing state, which is why hangExits does not list it.
    Json any = Json::array({Tr({"JumpOff", {If("Jump")}, 0.1f})});
    Json layer{{"name", "Base"}, {"defaultState", "ClimbIdle"}, {"states", states}, {"anyState", any}};
    return Json{{"name", "hero_climb"}, {"parameters", params}, {"layers", {layer}}};
}

Json HeroSwim() {
    std::vector<Json> params = SharedParams();
    params.push_back(Param("WaterLevel", "float"));
    params.push_back(Param("Jump", "bool"));
    params.push_back(Param("RandomM", "int"));
    // One transition per direction, because a single one would demand all four at once. Pushing
    // the stick past 0.1 on either axis starts the stroke.
    std::vector<T> start = {{"SwimTree", {Gt("AxisY", 0.1f)}, 0.25f},
                            {"SwimTree", {Lt("AxisY", -0.1f)}, 0.25f},
                            {"SwimTree", {Gt("AxisX", 0.1f)}, 0.25f},
                            {"SwimTree", {Lt("AxisX", -0.1f)}, 0.25f}};
    // Going back to Tread needs both axes inside 0.1, so a stick at (0, 0.5) keeps swimming.
    // Starting and stopping never hold at the same time, which keeps the two states from
    // flickering.
    std::vector<Json> states = {
        State("Tread", "", Clip("tread"), start),
        State("SwimTree", "", Blend2D(Clip("tread"), "swim_"),
              {{"Tread",
                {Lt("AxisX", 0.1f), Gt("AxisX", -0.1f), Lt("AxisY", 0.1f), Gt("AxisY", -0.1f)},
                0.3f}}),
        State("Dive", "", Clip("dive"), {{"Tread", {Lt("WaterLevel", 1.7f)}, 0.3f}}),
    };
    // Deep water wins from every state. The dive ends below the same 1.7, and a level of exactly
    // 1.7 changes nothing either way.
    Json any = Json::array({Tr({"Dive", {Gt("WaterLevel", 1.7f)}, 0.3f})});
    Json layer{{"name", "Base"}, {"defaultState", "Tread"}, {"states", states}, {"anyState", any}};
    return Json{{"name", "hero_swim"}, {"parameters", params}, {"layers", {layer}}};
}

Json HeroFly() {
    std::vector<Json> params = SharedParams();
    params.push_back(Param("Jump", "bool"));
    params.push_back(Param("RandomM", "int"));
    // The same start and stop rule as in the swim controller, with slightly longer blends and no
    // transition from any state.
    std::vector<T> start = {{"FlyTree", {Gt("AxisY", 0.1f)}, 0.3f},
                            {"FlyTree", {Lt("AxisY", -0.1f)}, 0.3f},
                            {"FlyTree", {Gt("AxisX", 0.1f)}, 0.3f},
                            {"FlyTree", {Lt("AxisX", -0.1f)}, 0.3f}};
    std::vector<Json> states = {
        State("Hover", "", Clip("fly_hover"), start),
        State("FlyTree", "", Blend2D(Clip("fly_hover"), "fly_"),
              {{"Hover",
                {Lt("AxisX", 0.1f), Gt("AxisX", -0.1f), Lt("AxisY", 0.1f), Gt("AxisY", -0.1f)},
                0.3f}}),
    };
    Json layer{{"name", "Base"}, {"defaultState", "Hover"}, {"states", states}};
    return Json{{"name", "hero_fly"}, {"parameters", params}, {"layers", {layer}}};
}

Json Intro() {
    std::vector<Json> params;
    std::vector<T> starts;
    std::vector<Json> states;
    // The level number ties parameter, state and clip together: isLevel3 starts Intro_L3, which
    // plays intro_L3.json.
    for (int l = 0; l < 10; ++l) {
        const std::string p = "isLevel" + std::to_string(l);
        params.push_back(Param(p, "bool"));
        // With a blend time of 0 the camera cuts straight into its clip. If several flags were
        // set, the lowest level would come first.
        starts.push_back({"Intro_L" + std::to_string(l), {If(p)}, 0});
    }
    states.push_back(State("Idle", "", nullptr, starts));
    // The intro states have no way out, so the controller stays in the chosen one.
    for (int l = 0; l < 10; ++l)
        states.push_back(
            State("Intro_L" + std::to_string(l), "", "clips/cutscene/intro_L" + std::to_string(l) + ".json"));
    Json layer{{"name", "Base"}, {"defaultState", "Idle"}, {"states", states}};
    return Json{{"name", "intro"}, {"parameters", params}, {"layers", {layer}}};
}

// A controller with one state, no parameters and no transitions, for objects that just play a
// clip. The layer names no default state, as there is only one to start in.
Json Single(const std::string& name, const std::string& state, const std::string& clip) {
    Json layer{{"name", "Base"}, {"states", {State(state, "", clip)}}};
    return Json{{"name", name}, {"layers", {layer}}};
}

}  // namespace

// Expects an Output to write into; the paths are relative to it. The file names are what the rest
// of the game's data has to refer to.
void Controllers(Output& out) {
    out.Json("controllers/hero_base.json", HeroBase(), true);
    out.Json("controllers/hero_climb.json", HeroClimb(), true);
    out.Json("controllers/hero_swim.json", HeroSwim(), true);
    out.Json("controllers/hero_fly.json", HeroFly(), true);
    out.Json("controllers/intro.json", Intro(), true);
    // Only these six levels get a fly-through, while the intro controller covers 0 to 9. A level
    // added here also needs its flythrough clip under clips/cutscene.
    for (int level : {0, 1, 2, 3, 4, 9}) {
        const std::string l = std::to_string(level);
        out.Json("controllers/flythrough_L" + l + ".json",
                 Single("flythrough_L" + l, "FlyThrough", "clips/cutscene/flythrough_L" + l + ".json"), true);
    }
    out.Json("controllers/caption_box.json", Single("caption_box", "PopUp", "clips/ui/caption_popup.json"),
             true);
    out.Json("controllers/health_pack_button.json",
             Single("health_pack_button", "Attention", "clips/ui/health_pack_attention.json"), true);
}

}  // namespace gen
