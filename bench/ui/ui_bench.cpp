// Layout of 200 widgets (nested panels of buttons with images and labels), the work the UI
// does twice per frame.
#include <benchmark/benchmark.h>

#include "platform/core/core.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace nb {
namespace {

// Building the tree stays outside the timed loop, so a sample covers Layout and the graphicCount
// read alone. Ten panels, each counted once with its 19 buttons, give the 200; the canvas and the
// Text components are not counted.
void BM_Layout200(benchmark::State& state) {
    Engine engine;
    Scene& s = engine.activeScene();
    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    int widgets = 0;
    for (int p = 0; p < 10; ++p) {
        GameObject* panel = s.CreateObject("Panel" + std::to_string(p), &canvas->transform());
        panel->AddComponent<Image>();
        ++widgets;
        for (int b = 0; b < 19; ++b) {
            GameObject* go = s.CreateObject("Button" + std::to_string(b), &panel->transform());
            auto* rt = go->AddComponent<RectTransform>();
            // Both anchors sit on one point of a grid five columns wide and four rows high: button
            // 7 gets (2/5, 1/4) = (0.4, 0.25). The row relies on b / 5 being an integer division
            // before the cast.
            rt->anchorMin = rt->anchorMax = {static_cast<float>(b % 5) / 5, static_cast<float>(b / 5) / 4};
            rt->sizeDelta = {60, 30};
            go->AddComponent<Image>();
            go->AddComponent<Button>();
            if (b % 2 == 0) go->AddComponent<Text>()->text = "Label";
            ++widgets;
        }
    }
    UiSystem& ui = UiSystem::Of(engine);
    for (auto _ : state) {
        ui.Layout();
        benchmark::DoNotOptimize(ui.graphicCount());
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_Layout200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nb
