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

/// Writes a clip under `dir`.
void Emit(Output& out, const Skeleton& s, const std::string& dir, const ClipSpec& spec);
/// A clip from key poses (root motion from the keys' root, if any).
ClipSpec Keys(const std::string& name, float length, bool loop, const Keyed& k, float fps = 20,
              std::vector<nb::AnimationEvent> events = {});
/// The same gait without root motion (for in-place cycles driven by code or agents).
ClipSpec InPlace(ClipSpec spec);

}  // namespace gen
