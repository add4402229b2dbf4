#pragma once
#include <algorithm>
#include <functional>
// The game-play scene with its cut scenes: the intro controller, its caption box and skip
// button, the level's cut-scene camera, and touches on the intro's own canvas.
#include "level/cut_scene_controller.h"
#include "level/cut_scene_text.h"
#include "level/flow/gameplay_fixture.h"
#include "platform/anim/animator.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"

namespace nb::test {

class CutSceneTest : public GamePlayTest {
  protected:
    CutSceneController* intro = nullptr;
    float clock = 0;

    void StartLevel(int level, int dungeon = -1) {
        Start(level, dungeon);
        GameObject* c = engine->Find("CutSceneController");
        intro = c ? c->GetComponent<CutSceneController>() : nullptr;
        ASSERT_NE(intro, nullptr);
        clock = 0;
    }
    /// Runs frames until `seconds` after the level started.
    void RunTo(float seconds) {
        while (clock + kDt * 0.5f < seconds) {
            Frame();
            clock += kDt;
        }
    }
    void Step() {
        Frame();
        clock += kDt;
    }
    GameObject* IntroPart(std::string_view path) {
        Transform* t = intro->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    bool Shown(GameObject* g) { return g && g->activeInHierarchy(); }
    GameObject* CaptionBox() { return IntroPart("IntroCanvas/CaptionBox"); }
    const std::string& Caption() { return intro->cutSceneTxt->text; }
    const std::string& Message() { return hud->cutSceneTxt->text; }
    GameObject* CameraObject() {
        // The level's camera, active or not, under the spawned template.
        std::function<GameObject*(Transform&)> find = [&](Transform& t) -> GameObject* {
            if (t.gameObject().CompareTag("CutSceneCamera")) return &t.gameObject();
            for (int i = 0; i < t.childCount(); ++i)
                if (GameObject* g = find(*t.GetChild(i))) return g;
            return nullptr;
        };
        return loader->spawnedLevel ? find(loader->spawnedLevel->transform()) : nullptr;
    }
    bool Flying() {
        GameObject* cam = CameraObject();
        Animator* a = cam ? cam->GetComponent<Animator>() : nullptr;
        return cam && cam->activeInHierarchy() && a && a->IsEnabled();
    }
    /// A finger taps the centre of any UI object.
    void TapObject(GameObject* w) {
        ASSERT_NE(w, nullptr);
        CloseAdCards();
        Step();  // lays out what the last frame showed
        const auto c = w->GetComponent<RectTransform>()->ScreenCorners();
        const Vec2 at = (c[0] + c[2]) * 0.5f;
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 7, at));
        Step();
        Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchUp, 7, at));
        Step();
    }
    void TapHud(std::string_view path) { TapObject(Widget(path)); }
    /// How far the hero goes over the ground while W is held for `seconds`.
    float Walk(float seconds) {
        const Vec3 at = hero->transform().position();
        Key(KeyCode::W, true);
        RunTo(clock + seconds);
        Key(KeyCode::W, false);
        Step();
        const Vec3 d = hero->transform().position() - at;
        return glm::length(Vec2(d.x, d.z));
    }
    /// Runs frames until `pred` holds or `seconds` passed; whether it held.
    template <typename P>
    bool Until(P pred, float seconds) {
        const float end = clock + seconds;
        while (!pred()) {
            if (clock >= end) return false;
            Step();
        }
        return true;
    }
    /// Skips the intro with its button.
    void SkipIntro() {
        RunTo(std::max(clock, 2.6f));
        TapObject(IntroPart("IntroCanvas/IntroSkipButton"));
        ASSERT_TRUE(Until([&] { return DialogShown(HUD::GP_Menus::LevelObjective); }, 1));
    }
    /// Closes the objective with its button once the dialog has slid in.
    void CloseObjective() {
        RunTo(clock + 1.5f);
        TapHud("DialogLayer/ObjectiveDialog/PlayButton");
        ASSERT_FALSE(DialogShown(HUD::GP_Menus::LevelObjective));
    }
};

}  // namespace nb::test
