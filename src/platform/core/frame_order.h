#pragma once
// The frame's steps and the declared phases that order systems and services within a step.
// docs/frame.md lists both with the same numbers and names (a test compares them).
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nb {

/// The steps of Engine::Frame, numbered as they run.
enum class FrameStep : std::uint8_t {
    Clock = 1,
    Input,
    FixedSteps,
    Update,
    Routines,
    Animate,
    LateUpdate,
    Destroys,
    PostFrame,
    Render,
};

inline constexpr int kFrameStepCount = 10;

/// Name of a step as docs/frame.md and the --profile table print it.
constexpr std::string_view FrameStepName(FrameStep s) {
    constexpr std::array<std::string_view, kFrameStepCount> names = {
        "Clock",   "Input",       "Fixed steps", "Update",     "Routines",
        "Animate", "Late update", "Destroys",    "Post frame", "Render"};
    return names[static_cast<std::size_t>(s) - 1];
}

/// Where a scene system or engine service runs among its peers, in every step that calls
/// them: lower first. Each class declares its own (SceneSystem::phase, EngineService::phase),
/// so the order never depends on which module happened to create its system first.
enum class FramePhase : std::uint8_t {
    App,         // settings and preferences: no frame work
    Assets,      // prefab library: no frame work
    Window,      // window back end: quit, resize, raw events
    Input,       // input service: the frame's keys, pointer, touches and axes
    Physics,     // physics world: steps, then contacts and triggers
    Animation,   // animators and clip players, root motion, IK
    Navigation,  // navigation agents, after root motion moved their objects
    Audio,       // sources and listener pushed to the mixer
    Ui,          // UI pointer events and overlay
    Touch,       // on-screen controls, over the UI
    Render,      // draws the frame
};

inline constexpr int kFramePhaseCount = 11;

constexpr std::string_view FramePhaseName(FramePhase p) {
    constexpr std::array<std::string_view, kFramePhaseCount> names = {
        "App",        "Assets", "Window", "Input", "Physics", "Animation",
        "Navigation", "Audio",  "Ui",     "Touch", "Render"};
    return names[static_cast<std::size_t>(p)];
}

/// Sort key of a system or service: its declared phase, then its type name, which only
/// separates two of one phase and, like the phase, never changes between runs.
struct FrameOrderKey {
    FramePhase phase{};
    const char* type = "";

    friend bool operator<(const FrameOrderKey& a, const FrameOrderKey& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return std::strcmp(a.type, b.type) < 0;
    }
};

}  // namespace nb
