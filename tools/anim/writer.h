#pragma once
// Sampling poses into clips and writing the asset files.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/animation_clip.h"
#include "pose.h"

namespace gen {

struct ClipSpec {
    std::string name;
    float length = 1;
    bool loop = false;
    float fps = 30;
    std::function<Pose(float)> pose;
    std::function<RootPose(float)> root;  ///< empty: no root motion
    /// False for cycles played in place: the root still places the feet, but is not written.
    bool writeRoot = true;
    std::vector<nb::AnimationEvent> events;
};

/// An event sent only when some component takes it (footsteps, hit windows, weapon swaps).
nb::AnimationEvent Cue(float time, const std::string& function, nb::MethodArg arg = {});
/// An event the game relies on (reported when nobody takes it).
nb::AnimationEvent Call(float time, const std::string& function, nb::MethodArg arg = {});

/// Samples the clip description at its frame rate (loops end on their first key exactly) and drops
/// curves that never move down to one key.
nb::AnimationClip BuildClip(const Skeleton& s, const ClipSpec& spec);

/// Where the generator writes and what it wrote, for the summary and the load check.
class Output {
  public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    void Clip(const std::string& rel, const nb::AnimationClip& c);
    void Json(const std::string& rel, const nlohmann::json& j, bool pretty);
    const std::filesystem::path& root() const { return root_; }
    const std::vector<std::string>& clips() const { return clips_; }
    const std::vector<std::string>& files() const { return files_; }
    std::uintmax_t bytes() const { return bytes_; }

  private:
    std::filesystem::path root_;
    std::vector<std::string> clips_, files_;
    std::uintmax_t bytes_ = 0;
};

}  // namespace gen
