#pragma once
// The clip sets the game needs, written under assets/clips/.
#include "gait.h"
#include "writer.h"

namespace gen {

void HeroClips(Output& out, const Skeleton& s);
void GuardClips(Output& out, const Skeleton& s);
void CivilianClips(Output& out, const Skeleton& s);
/// Ring spin, UI pop-ups and the cut-scene camera clips.
void SceneClips(Output& out);

/// Gait specs shared with the checks (speeds the game relies on).
GaitSpec HeroWalk();
GaitSpec HeroRun();
GaitSpec HeroSprint();
GaitSpec GuardWalk();
GaitSpec GuardRun();
GaitSpec CivilianWalk();
GaitSpec CivilianRun();

/// A jump carried forward at one gait's pace: the take-off "jump_<name>_start" and the air
/// loop "jump_<name>_air" move the root at `speed`. The standing jump ("jump_start",
/// "jump_air") has no forward motion.
struct LeapSpec {
    std::string name;  ///< "walk", "run", "sprint"
    float speed;       ///< metres per second forward (before the hero's move speed)
    float vigour;      ///< stride of the leap: 0 a hop, 1 a sprinting bound
};
/// The hero's leaps, slowest first.
std::vector<LeapSpec> HeroLeaps();
/// Length of every jump's air loop (the controller counts the long fall in loops of it).
constexpr float kJumpAirLoop = 0.6f;

/// Writes a clip under `dir`.
void Emit(Output& out, const Skeleton& s, const std::string& dir, const ClipSpec& spec);
/// A clip from key poses (root motion from the keys' root, if any).
ClipSpec Keys(const std::string& name, float length, bool loop, const Keyed& k, float fps = 20,
              std::vector<nb::AnimationEvent> events = {});
/// The same gait without root motion (for in-place cycles driven by code or agents).
ClipSpec InPlace(ClipSpec spec);

}  // namespace gen
