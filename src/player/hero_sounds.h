#pragma once
// The hero's sound-effect ids in the sound manager's effect table, in one place so that the
// modes that share a sound (the jump) cannot drift apart.
namespace hero_sounds {

constexpr int kSwordSwing1 = 2;
constexpr int kSwordSwing2 = 3;
constexpr int kPunch = 4;
constexpr int kKick = 5;
constexpr int kStarThrow = 7;
constexpr int kBowRelease = 8;
constexpr int kJump = 10;
constexpr int kHitTaken = 12;
constexpr int kDeath = 13;
constexpr int kWeaponSelected = 14;
constexpr int kItemPicked = 15;

}  // namespace hero_sounds
