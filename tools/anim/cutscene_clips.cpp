// Clips that animate plain objects: the ring's spin, UI pop-ups, and the cut-scene cameras
// with the events that drive their captions.
#include <cmath>

#include "clips.h"

namespace gen {

namespace {

constexpr float kPi = 3.14159265f;

nb::TransformCurve Track(const std::string& path) {
    nb::TransformCurve c;
    c.path = path;
    return c;
}

/// One intro: caption calls (time, hide delay) and when it ends.
struct Intro {
    std::vector<std::pair<float, float>> captions;
    float end;
};

// Timings the intro cut scenes must match (see the level texts): a caption types at 0.05 s
// per letter after 1 s and shows for its hide delay; the intro ends by calling SkipCutScene.
const Intro kIntros[10] = {
    {{{0.5f, 8}, {8.8f, 8}, {17.1f, 7}}, 24.3f},
    {{{0.5f, 9}, {9.8f, 7}}, 17.0f},
    {{{0.5f, 7}}, 7.7f},
    {{{0.5f, 8}, {8.8f, 7}}, 16.0f},
    {{{0.5f, 7}, {7.8f, 6}}, 14.0f},
    {{{0.5f, 10}, {10.8f, 7}}, 18.0f},
    {{{0.5f, 6}, {6.8f, 7}, {14.1f, 6}}, 20.3f},
    {{{0.5f, 8}, {8.8f, 5}}, 14.0f},
    {{{0.5f, 10}, {10.8f, 7}}, 18.0f},
    {{{0.5f, 6}}, 6.7f},
};

/// Camera fly-throughs of the levels that have one: showText(id) times and BackToPlay.
struct FlyThrough {
    int level;
    std::vector<std::pair<float, int>> captions;
    float end;
};
const FlyThrough kFlyThroughs[] = {
    {0, {{1.0f, 0}}, 11.2f},
    {1, {{1.0f, 0}, {11.8f, 1}, {21.9f, 2}}, 29.2f},
    {2, {{1.0f, 0}, {9.0f, 1}, {18.8f, 2}}, 25.2f},
    {3, {{1.0f, 0}}, 12.5f},
    {4, {{1.0f, 0}}, 12.2f},
    {9, {{1.0f, 0}}, 10.8f},
};

/// A slow orbit round the level (which sits at the origin), looking at its middle.
void Orbit(nb::TransformCurve& c, float length, float startDeg, float sweepDeg, float radius, float height) {
    const int keys = std::max(2, static_cast<int>(std::ceil(length / 0.5f)) + 1);
    for (int i = 0; i < keys; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(keys - 1);
        const float e = 0.5f - 0.5f * std::cos(kPi * f);  // ease in and out
        const float a = glm::radians(startDeg + sweepDeg * e);
        const float r = radius * (1 - 0.25f * e);
        const Vec3 pos(r * std::sin(a), height * (1 - 0.3f * e), r * std::cos(a));
        c.position.keys.push_back(pos);
        c.rotation.keys.push_back(nb::LookRotation(Vec3(0, 2, 0) - pos));
    }
}

/// One camera shot: a straight glide between two points, looking at one spot.
struct Shot {
    float from, to;  // seconds
    Vec3 start, end, lookAt;
};

/// Shots cut into one another; keys every half second, eased within each shot.
void Shots(nb::TransformCurve& c, const std::vector<Shot>& shots) {
    for (const Shot& s : shots) {
        const int keys = std::max(2, static_cast<int>(std::ceil((s.to - s.from) / 0.5f)) + 1);
        for (int i = 0; i < keys; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(keys - 1);
            const float e = 0.5f - 0.5f * std::cos(kPi * f);
            // The last key of a shot sits just before the next one starts: a cut, not a pan.
            const float t =
                i == keys - 1 && &s != &shots.back() ? s.to - 0.01f : s.from + (s.to - s.from) * f;
            const Vec3 pos = s.start + (s.end - s.start) * e;
            c.position.times.push_back(t);
            c.position.keys.push_back(pos);
            c.rotation.times.push_back(t);
            c.rotation.keys.push_back(nb::LookRotation(s.lookAt - pos));
        }
    }
}

// Level 0, the castle gate: the town wall from outside, the four gate keepers, then over the
// wall to the captain who guards the inner gate, one shot per caption.
const std::vector<Shot> kIntroL0 = {
    {0, 8.6f, {-26, 15, -58}, {14, 11, -50}, {0, 5, -10}},
    {8.6f, 16.9f, {-11, 3.2f, -27}, {9, 2.8f, -25}, {0, 1.4f, -15}},
    {16.9f, 24.3f, {-6, 12, 6}, {3, 5, 15}, {0, 1.6f, 26}},
};
// Level 0's fly-through: from the hero's start over the outer gate into the courtyard, the
// arena below, on to the inner gate where the targets are.
const std::vector<Shot> kFlyThroughL0 = {
    {0, 11.2f, {0, 9, -44}, {0, 11, 14}, {0, 3, 34}},
};

// Level 1, the treasury: up the market street, then one shot on each captain while his
// caption warns of him (the first on the little square, the second before the gate).
const std::vector<Shot> kFlyThroughL1 = {
    {0, 11.8f, {0, 9, -48}, {0, 11, -31}, {0, 2, 0}},
    {11.8f, 21.9f, {-7, 4, -23}, {5, 3.5f, -22}, {0, 1.6f, -13}},
    {21.9f, 29.2f, {-5, 4.5f, -3}, {6, 4, -2}, {3, 1.6f, 8}},
};
// Level 2, the king's hall stairs: the guard at the stair's foot, the captain watching from
// its head, then the guard patrolling the terrace's east end.
const std::vector<Shot> kFlyThroughL2 = {
    {0, 9.0f, {-3, 3.5f, -38}, {-6, 3, -35}, {-10, 1.5f, -25}},
    {9.0f, 18.8f, {-3, 9, -26}, {-15, 9.5f, -25}, {-10, 6.9f, -11}},
    {18.8f, 25.2f, {4, 11, -24}, {7, 10.5f, -22}, {12, 6.6f, -4}},
};

}  // namespace

void SceneClips(Output& out) {
    {
        // The ring's collectible: one turn about y in 4 s with a gentle bob.
        nb::AnimationClip spin;
        spin.name = "Spin";
        spin.length = 4;
        spin.loop = true;
        nb::TransformCurve c = Track("");
        for (int i = 0; i < 24; ++i) {
            const float f = static_cast<float>(i) / 24.0f;
            c.rotation.keys.push_back(nb::Euler(0, 360 * f, 0));
            c.position.keys.push_back(Vec3(0, 0.08f * std::sin(2 * kPi * f), 0));
        }
        c.rotation.keys.push_back(c.rotation.keys.front());
        c.position.keys.push_back(c.position.keys.front());
        spin.curves.push_back(c);
        out.Clip("clips/props/spin.json", spin);
    }
    {
        // Caption box pop-up: 0.25 s, scale 0.6 -> 1 and layout size (0, 0) -> (900, 160).
        nb::AnimationClip pop;
        pop.name = "PopUp";
        pop.length = 0.25f;
        nb::TransformCurve c = Track("");
        c.scale.keys = {Vec3(0.6f), Vec3(1.08f), Vec3(1)};
        c.scale.times = {0, 0.18f, 0.25f};
        pop.curves.push_back(c);
        pop.propertyTracks.push_back({"", "RectTransform", "sizeDelta", {0, 0.25f}, {{0, 0}, {900, 160}}});
        out.Clip("clips/ui/caption_popup.json", pop);
        // Health-pack button: a looping 1 -> 1.15 -> 1 pulse over 0.6 s.
        nb::AnimationClip pulse;
        pulse.name = "Attention";
        pulse.length = 0.6f;
        pulse.loop = true;
        nb::TransformCurve p = Track("");
        for (int i = 0; i <= 12; ++i) {
            const float f = static_cast<float>(i) / 12.0f;
            p.scale.keys.push_back(Vec3(1 + 0.15f * std::sin(kPi * f)));
        }
        pulse.curves.push_back(p);
        out.Clip("clips/ui/health_pack_attention.json", pulse);
    }
    for (int level = 0; level < 10; ++level) {
        const Intro& in = kIntros[level];
        nb::AnimationClip c;
        c.name = "Intro_L" + std::to_string(level);
        c.length = in.end;
        nb::TransformCurve cam = Track("IntroCamera");
        if (level == 0)
            Shots(cam, kIntroL0);
        else
            Orbit(cam, in.end, 36.0f * static_cast<float>(level), 120, 38, 16);
        c.curves.push_back(cam);
        c.activeTracks.push_back({"IntroCamera", {0, in.end}, {true, false}});
        for (const auto& [at, hide] : in.captions) c.events.push_back(Call(at, "showNextCutSceneText", hide));
        c.events.push_back(Call(in.end, "SkipCutScene"));
        out.Clip("clips/cutscene/intro_L" + std::to_string(level) + ".json", c);
    }
    for (const FlyThrough& f : kFlyThroughs) {
        nb::AnimationClip c;
        c.name = "FlyThrough_L" + std::to_string(f.level);
        c.length = f.end;
        nb::TransformCurve cam = Track("");
        if (f.level == 0)
            Shots(cam, kFlyThroughL0);
        else if (f.level == 1)
            Shots(cam, kFlyThroughL1);
        else if (f.level == 2)
            Shots(cam, kFlyThroughL2);
        else
            Orbit(cam, f.end, 200.0f + 30.0f * static_cast<float>(f.level), 160, 24, 9);
        c.curves.push_back(cam);
        for (const auto& [at, id] : f.captions) c.events.push_back(Call(at, "showText", id));
        c.events.push_back(Call(f.end, "BackToPlay"));
        out.Clip("clips/cutscene/flythrough_L" + std::to_string(f.level) + ".json", c);
    }
}

}  // namespace gen
