#pragma once
// The first scene's component: plays the studio's start-up video full screen with its sound
// (a touch, click or key skips it), then opens the scene GameConstants::currentScene names.
#include <string>

#include "platform/core/core.h"
#include "platform/video/video_screen.h"

class GameSplash : public nb::Component {
    NB_COMPONENT(GameSplash)

  public:
    /// File name of the start-up video under video/; empty plays none.
    std::string videoName = "Corvex.mp4";
    /// The full-screen picture the video plays on.
    nb::Ref<nb::VideoScreen> screen;

    void Start() override;
    void Update() override;
    nb::Routine showSplash();

    static void Describe(nb::TypeBuilder<GameSplash>& t) {
        t.Field("videoName", &GameSplash::videoName).Field("screen", &GameSplash::screen);
    }
};
