/*
 * Runs the bot's watch over a level from the frame loop and boils the outcome down to one printed
 * line and a 0 or 1. StartBot registers the service, PostFrame then polls the global game state,
 * and BotVerdict reads the stored result after the run. The waits and the limit are measured on
 * one running clock, seconds_, and a stored time of -1 means not set.
 */
#include "bot/bot_run.h"

#include <cstdio>

#include <fmt/format.h>

#include "platform/app/app_options.h"

#include "core/game_constants.h"
#include "platform/kits/touch/touch_controls.h"
#include "player/hero_ctrl.h"

namespace {
/// Seconds the HUD gets after the end state before the run stops (its end sequence saves).
constexpr float kEndGrace = 2.5f;
/// Seconds the objective's text is up before the finger taps it away.
constexpr float kReadObjective = 1.5f;
}  // namespace

BotRun::BotRun(nb::Engine& engine, LevelBot::Mode mode, float seconds)
    : engine_(engine), mode_(mode), limit_(seconds) {}

void BotRun::PostFrame() {
    // Unscaled, so slow motion or a stopped time scale cannot stretch the limit or freeze the
    // waits below.
    seconds_ += engine_.clock().unscaledDeltaTime;
    if (!bot_) {
        nb::GameObject* player = engine_.FindWithTag("Player");
        if (HeroCtrl* hero = player ? player->GetComponent<HeroCtrl>() : nullptr) {
            auto bot = std::make_unique<LevelBot>(engine_, *hero, mode_);
            // Taken before the move: the control source is handed over to the hero, and a set bot_
            // keeps this block from running again.
            bot_ = bot.get();
            hero->SetControlSource(std::move(bot));
        }
    }
    // The objective dialog is a HUD dialog, not the hero's: a finger taps the kit's back button
    // once the text has been on screen a moment.
    nb::TouchControls& kit = nb::TouchControls::Of(engine_);
    // A tap spans two frames, press then release. The release comes before the state check because
    // the press may already have closed the dialog.
    if (backHeld_) {
        kit.Release("Back");
        backHeld_ = false;
    } else if (GameConstants::currentGameState == GameConstants::GameState::LevelObjective) {
        if (objectiveAt_ < 0) objectiveAt_ = seconds_;
        if (seconds_ - objectiveAt_ > kReadObjective) {
            kit.Press("Back");
            backHeld_ = true;
            objectiveAt_ = -1;
            ++objectives_;
        }
    } else {
        objectiveAt_ = -1;
    }
    // The first outcome sticks. A win or loss seen in the frame the limit runs out still beats the
    // time-out.
    if (result_ == Result::Running) {
        using S = GameConstants::GameState;
        if (GameConstants::currentGameState == S::LevelCompleted) {
            result_ = Result::Completed;
        } else if (GameConstants::currentGameState == S::LevelFailed) {
            result_ = Result::Failed;
        } else if (seconds() > limit_) {
            result_ = Result::TimedOut;
            engine_.RequestQuit();
        }
        if (result_ != Result::Running) endAt_ = seconds_;
    }
    if (endAt_ >= 0 && seconds_ - endAt_ >= kEndGrace) engine_.RequestQuit();
}

std::string BotRun::Verdict() const {
    const char* what = result_ == Result::Completed  ? "completed"
                       : result_ == Result::Failed   ? "failed"
                       : result_ == Result::TimedOut ? "timed out"
                                                     : "still running";
    const std::string where = GameConstants::isDungeonModeActivated
                                  ? fmt::format("dungeon {}", GameConstants::currentDungeonLevel)
                                  : fmt::format("level {}", GameConstants::currentLevel);
    // The time of the outcome, without the grace that follows it.
    const float at = endAt_ >= 0 ? endAt_ : seconds();
    return fmt::format("bot: {} {} after {:.1f} s ({})", where, what, at,
                       bot_ ? bot_->activity() : "no hero");
}

void StartBot(nb::Engine& engine, const nb::AppOptions& options) {
    if (!options.bot) return;
    const float seconds = options.frames > 0 ? static_cast<float>(options.frames) / 60.0f : 6 * 60.0f;
    // The limit ends a second before the frame budget: 3600 frames make 60 s, so the bot gets 59.
    engine.services().Emplace<BotRun>(
        engine, options.botRush ? LevelBot::Mode::RushRing : LevelBot::Mode::Complete, seconds - 1.0f);
}

int BotVerdict(nb::Engine& engine) {
    BotRun* run = engine.services().Get<BotRun>();
    if (!run) return 0;
    std::printf("%s\n", run->Verdict().c_str());
    std::fflush(stdout);
    return run->result() == BotRun::Result::Completed ? 0 : 1;
}
