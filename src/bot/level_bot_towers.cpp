// LevelBot's plan for guards on heights (tower_plan.h): climb, throw, step off, next.
#include "bot/level_bot.h"
#include "bot/tower_plan.h"
#include "enemies/enemy_ai.h"
#include "platform/core/engine.h"
#include "player/hero_ctrl.h"

bool LevelBot::TowerStep(const std::vector<EnemyAI*>& guards) {
    const nb::Vec3 p = hero_.transform().position();
    const auto walls = Children("Climbables");
    if (p.y > groundY_ + tower_plan::kUp) {
        // Up on a roof: its guard is thrown at from here (the shot is chosen before this when he
        // is in sight); with him down, step off above the wall and come back to the ground.
        for (EnemyAI* g : guards) {
            if (!tower_plan::OnAHeight(*g, groundY_) ||
                tower_plan::WallBeside(walls, g->transform().position()) != roof_.Get())
                continue;
            kind_ = 1;
            goal_ = &g->gameObject();
            goalAt_ = g->transform().position();
            activity_ = "close in on " + g->gameObject().name();
            return true;
        }
        if (!roof_.Get()) return false;
        kind_ = 5;
        goal_ = roof_;
        goalAt_ = tower_plan::DropPoint(*roof_.Get());
        activity_ = "step off the roof";
        return true;
    }
    // On the ground: the nearest wall that leads up beside a guard on a height.
    nb::GameObject* wall = nullptr;
    const EnemyAI* target = nullptr;
    float best = 1e9f;
    for (EnemyAI* g : guards) {
        if (!tower_plan::OnAHeight(*g, groundY_)) continue;
        nb::GameObject* w = tower_plan::WallBeside(walls, g->transform().position());
        if (!w) continue;
        nb::Vec3 foot = w->transform().position() - w->transform().forward() * 0.7f;
        foot.y = p.y;
        const float len = PathLength(foot);
        if (len >= 0 && len < best) best = len, wall = w, target = g;
    }
    if (!wall) return false;
    if (wall_.Get() != wall) climbStep_ = 0;
    wall_ = wall;
    roof_ = wall;
    kind_ = 4;
    activity_ = "climb to " + target->gameObject().name();
    return true;
}
