#pragma once
// The loading scene's component: every scene change after start-up passes through it. It
// announces one interstitial opportunity, loads GameConstants::currentScene in the background
// and blinks its indicator every frame until the new scene replaces it.
#include <string>

#include "platform/core/core.h"

class Loading : public nb::Component {
    NB_COMPONENT(Loading)

    /// The loading indicator, shown one frame and hidden the next while the load runs.
    nb::Ref<nb::GameObject> mStart;

    void Start() override;
    nb::Routine LevelCoroutine(std::string levelName);

    static void Describe(nb::TypeBuilder<Loading>& t) { t.Field("mStart", &Loading::mStart); }
};
