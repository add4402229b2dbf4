#pragma once
// A bot's run of a level, for `nightblade --bot` and the tests: hands the hero to a LevelBot
// as soon as he exists, watches the level's end state and ends the run once the level is won,
// lost or out of time, leaving the HUD a moment to finish its end sequence (saved progress).
#include <memory>
#include <string>

#include "bot/level_bot.h"
#include "platform/core/engine.h"

class BotRun : public nb::EngineService {
  public:
    enum class Result { Running, Completed, Failed, TimedOut };

    /// `seconds`: game time the bot gets before the run counts as timed out.
    BotRun(nb::Engine& engine, LevelBot::Mode mode, float seconds);
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    void PostFrame() override;

    Result result() const { return result_; }
    /// The run's last line: "bot: level 1 completed after 142.3 s", "... failed", "... timed out".
    std::string Verdict() const;
    /// Objective dialogs the bot has read and closed (with the HUD's back button).
    int objectives() const { return objectives_; }
    /// The bot once it has the hero (null before).
    LevelBot* bot() const { return bot_; }
    /// Seconds of play so far, at whatever step the frames take.
    float seconds() const { return seconds_; }

  private:
    nb::Engine& engine_;
    LevelBot::Mode mode_;
    float limit_;
    LevelBot* bot_ = nullptr;
    float seconds_ = 0;
    float endAt_ = -1;
    Result result_ = Result::Running;
    int objectives_ = 0;
    float objectiveAt_ = -1;
    bool backHeld_ = false;
};

namespace nb {
struct AppOptions;
}
/// `--bot` / `--bot-rush`: puts a BotRun on the engine for the run's options (nothing without).
void StartBot(nb::Engine& engine, const nb::AppOptions& options);
/// After a bot's run: prints its verdict as the last line; 0 when the level was completed (or
/// no bot ran), 1 otherwise.
int BotVerdict(nb::Engine& engine);
