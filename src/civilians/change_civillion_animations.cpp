/*
 * Turns a bystander towards the hero and cross-fades between two cheering clips in an endless
 * routine. Start looks the hero up once and launches the routine only when a ClipPlayer is there;
 * without a hero the cheering still runs, just without the turning.
 */
#include <algorithm>
#include <string>

#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "core/play_time.h"
#include "platform/anim/clip_player.h"

void ChangeCivillionAnimations::Start() {
    if (!pPlayer) {
        if (nb::GameObject* hero = engine().FindWithTag("Player")) pPlayer = hero;
    }
    if (!GetComponent<nb::ClipPlayer>()) {
        nb::Log::Warning(DescribeComponent(*this) + ": bystander has no ClipPlayer; it does not cheer");
        return;
    }
    StartRoutine("ChangeAnimationsRandomly", ChangeAnimationsRandomly());
}

nb::Routine ChangeCivillionAnimations::ChangeAnimationsRandomly() {
    for (;;) {
        if (pPlayer) {
            nb::Vec3 d = pPlayer->transform().position() - transform().position();
            d.y = 0;
            // Standing on the same spot gives a near-zero vector that cannot be normalized, so the
            // old facing is kept.
            if (glm::length(d) > 1e-3f) transform().SetForward(glm::normalize(d));
        }
        isVictory = Random().Range(0, 100000) % 2 == 1;
        const bool won = GameConstants::currentGameState == GameConstants::GameState::LevelCompleted;
        if (auto* clips = GetComponent<nb::ClipPlayer>())
            clips->CrossFade(isVictory || won ? "Victory" : "Clapping");
        // A delay of 0 still waits 0.1 s between choices.
        co_await play_time::Wait(Time(), std::max(delay, 0.1f));
    }
}

void ChangeCivillionAnimations::Describe(nb::TypeBuilder<ChangeCivillionAnimations>& t) {
    t.Field("isVictory", &ChangeCivillionAnimations::isVictory)
        .Field("delay", &ChangeCivillionAnimations::delay)
        .Field("pPlayer", &ChangeCivillionAnimations::pPlayer);
}
