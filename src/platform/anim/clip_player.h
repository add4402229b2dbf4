#pragma once
// The legacy clip player: a list of clips addressed by name, played, cross-faded and queried
// directly (guards, civilians, the priest, bystanders, rings). No state machine, no root
// motion: the navigation agent moves these characters.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animation_driver.h"
#include "platform/anim/discrete_tracks.h"
#include "platform/anim/pose.h"
#include "platform/core/core.h"

namespace nb {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

template <>
struct EnumNames<WrapMode> {
    static std::vector<std::pair<std::string_view, WrapMode>> Get() {
        return {{"Default", WrapMode::Default},
                {"Once", WrapMode::Once},
                {"Loop", WrapMode::Loop},
                {"PingPong", WrapMode::PingPong},
                {"ClampForever", WrapMode::ClampForever}};
    }
};

/// A per-clip wrap mode set in the scene ("Default" follows the clip's own loop flag: Loop or
/// Once).
struct ClipWrap {
    std::string clip;
    WrapMode wrapMode = WrapMode::Default;
    static void Describe(TypeBuilder<ClipWrap>& t) {
        t.Field("clip", &ClipWrap::clip).Field("wrapMode", &ClipWrap::wrapMode);
    }
};

/// Play state of one clip, reachable by name; the player owns it.
struct ClipState {
    std::string name;
    float length = 0;
    /// Seconds since the clip started (unwrapped for loops).
    double time = 0;
    float speed = 1;
    float weight = 0;
    WrapMode wrapMode = WrapMode::Once;
    /// Playing: looping, or not yet at its end (ClampForever: until stopped).
    bool enabled = false;
    float normalizedTime() const {
        return length > 0 ? static_cast<float>(time / static_cast<double>(length)) : 0.0f;
    }
};

class ClipPlayer : public AnimationDriver {
    NB_COMPONENT(ClipPlayer)
  public:
    /// Played when the object becomes active, if `playAutomatically`.
    Asset<AnimationClip> clip;
    std::vector<Asset<AnimationClip>> clips;
    /// A folder of clips (every .json file in it, by name), e.g. "clips/guard"; added to `clips`.
    std::string clipSet;
    bool playAutomatically = true;
    std::vector<ClipWrap> wrapModes;

    void OnEnable() override;
    void Evaluate(float dt) override;

    /// Switches to the clip at once (others stop); a clip already playing goes on. False (and
    /// one warning per name) for a clip the player does not have.
    bool Play(std::string_view name);
    /// Plays the default clip.
    bool Play();
    /// Fades the clip in and every other playing clip out over `fadeLength` seconds.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    /// Seconds; 0 (and a warning) for an unknown clip.
    float GetClipLength(std::string_view name) const;
    /// The play state of a clip by name, or nullptr.
    ClipState* operator[](std::string_view name);
    const ClipState* operator[](std::string_view name) const;
    /// Adds a clip (under its own name, or `name`); replaces one of the same name.
    void AddClip(const Asset<AnimationClip>& c, std::string name = {});
    int GetClipCount() const;

    static void Describe(TypeBuilder<ClipPlayer>& t);

  private:
    struct Entry {
        Asset<AnimationClip> clip;
        ClipState state;
        std::vector<int> slots;
        float fadeTarget = 0;
        float fadeRate = 0;  ///< weight per second; 0 = not fading
        bool held = false;   ///< finished a one-shot: keeps its last pose until replaced
        bool fresh = true;
    };
    void Build() const;
    void BindPose();
    Entry* FindEntry(std::string_view name);
    const Entry* FindEntry(std::string_view name) const;
    void Warn(std::string_view name) const;
    WrapMode ResolveWrap(const AnimationClip& c) const;
    void PlayMessage(const std::string& name) { Play(name); }
    void CrossFadeMessage(const std::string& name) { CrossFade(name); }
    void StopMessage() { Stop(); }

    mutable std::vector<Entry> entries_;
    mutable bool built_ = false;
    mutable std::vector<std::string> warned_;
    PoseBinding binding_;
    std::vector<BindingPath> paths_;
    PoseBuffer pose_;
    DiscreteTracks discrete_;
    std::vector<AnimationEvent> pending_;
};

}  // namespace nb
