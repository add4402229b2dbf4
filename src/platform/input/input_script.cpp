/*
 * Builds, saves, loads and checks tables of input events by frame. Events enter through Add,
 * whether from code, from Tap or from parsed JSON, so the frame limit and the length rule are kept
 * in one place. Text and file loading both end in ScriptFromJson, which checks the fields and
 * reports the first problem; the callers differ only in how they pass the error on. RefusalFor is
 * a separate step: loading does not compare the script with the current run.
 */
#include "platform/input/input_script.h"

#include <fmt/format.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/json_file.h"
#include "platform/core/log.h"

namespace nb {

void InputScript::Add(std::int64_t frameIn, const InputEvent& e) {
    // Out-of-range frames saturate: -5 becomes 0, and anything above kMaxFrame becomes kMaxFrame.
    const std::int64_t frame = std::clamp<std::int64_t>(frameIn, 0, kMaxFrame);
    // Events in one frame keep the order they were added in.
    frames[frame].push_back(e);
    // Length is a count, so an event at frame 9 makes it at least 10. Adding an earlier event
    // later never shrinks it.
    length = std::max(length, frame + 1);
}

void InputScript::Tap(std::int64_t frame, KeyCode key, int holdFrames) {
    Add(frame, InputEvent::Key(key, true));
    // Repeats the clamp of Add so the hold is counted from where the press really landed: a tap at
    // -5 held for 2 frames presses at 0 and releases at 2.
    const std::int64_t start = std::clamp<std::int64_t>(frame, 0, kMaxFrame);
    // The hold is at least one frame and is cut to the room left before kMaxFrame. A tap at 10
    // held for 3 releases at 13. At kMaxFrame itself both events share the frame, with the press
    // first.
    Add(start + std::min<std::int64_t>(std::max(1, holdFrames), kMaxFrame - start),
        InputEvent::Key(key, false));
}

std::string InputScript::ToJsonText() const {
    nlohmann::json j;
    j["version"] = 1;
    j["screen"] = {screenWidth, screenHeight};
    j["seed"] = seed;
    j["frameTime"] = frameTime;
    j["length"] = length;
    // Empty names are left out, and the reader leaves a missing name empty, so such a script stays
    // unbound to a scene or build.
    if (!scene.empty()) j["scene"] = scene;
    if (!build.empty()) j["build"] = build;
    if (!frameHashes.empty()) {
        // Hex text: a 64-bit number does not survive every JSON reader.
        auto& h = j["hashes"] = nlohmann::json::array();
        for (std::uint64_t v : frameHashes) h.push_back(fmt::format("{:016x}", v));
    }
    auto& list = j["frames"] = nlohmann::json::array();
    // The map iterates in ascending frame order, and frames without events take no space in the
    // list.
    for (const auto& [frame, events] : frames) {
        nlohmann::json f;
        f["frame"] = frame;
        auto& ev = f["events"] = nlohmann::json::array();
        for (const auto& e : events) ev.push_back(ToJson(e));
        list.push_back(std::move(f));
    }
    return j.dump(1);
}

namespace {

constexpr std::int64_t kMaxFrame = InputScript::kMaxFrame;

// Builds a local script and returns it only when the checks have passed, so a caller never sees a
// half-read one. Optional fields that are absent keep the struct defaults; "frames" is required.
std::optional<InputScript> ScriptFromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // A missing version is accepted, so hand-written scripts may omit it. If present it must be
    // the integer 1.
    if (auto it = j.find("version");
        it != j.end() && (!it->is_number_integer() || it->get<std::int64_t>() != 1)) {
        error = "unknown replay version (this build reads version 1)";
        return std::nullopt;
    }
    InputScript s;
    for (const char* key : {"scene", "build"}) {
        if (auto it = j.find(key); it != j.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().size() > 256) {
                error = fmt::format("\"{}\" must be a short text", key);
                return std::nullopt;
            }
            (std::string_view(key) == "scene" ? s.scene : s.build) = it->get<std::string>();
        }
    }
    if (auto it = j.find("hashes"); it != j.end()) {
        // The size is checked before reserve, so an oversized list is refused without allocating
        // for it.
        if (!it->is_array() || it->size() > static_cast<std::size_t>(kMaxFrame)) {
            error = "\"hashes\" must be a list of frame hashes";
            return std::nullopt;
        }
        s.frameHashes.reserve(it->size());
        for (const auto& h : *it) {
            std::uint64_t v = 0;
            // For a non-text entry the pointer is null, and the test of t below stops before
            // reading its size.
            const std::string* t = h.is_string() ? &h.get_ref<const std::string&>() : nullptr;
            bool ok = t && t->size() == 16;
            for (std::size_t i = 0; ok && i < 16; ++i) {
                const char c = (*t)[i];
                const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                ok = d >= 0;
                // Sixteen digits of 4 bits fill the 64-bit value exactly. A text ending in "ff"
                // after zeros gives 15, then 15 * 16 + 15 = 255. A bad digit adds 0 and ends the
                // loop through ok.
                v = v << 4 | static_cast<std::uint64_t>(d < 0 ? 0 : d);
            }
            if (!ok) {
                // Each good entry has been pushed, so the count so far is the index of the failing
                // one.
                error = fmt::format("hashes[{}]: expected 16 lower-case hex digits", s.frameHashes.size());
                return std::nullopt;
            }
            s.frameHashes.push_back(v);
        }
    }
    if (auto it = j.find("screen"); it != j.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
            !(*it)[1].is_number_integer()) {
            error = "\"screen\" must be [width, height]";
            return std::nullopt;
        }
        // Zero and negative sizes are raised to 1.
        s.screenWidth = std::max(1, (*it)[0].get<int>());
        s.screenHeight = std::max(1, (*it)[1].get<int>());
    }
    if (auto it = j.find("seed"); it != j.end() && it->is_number_unsigned())
        s.seed = it->get<std::uint64_t>();
    if (auto it = j.find("frameTime"); it != j.end()) {
        // A non-number becomes 0 and so fails the same range test as a zero or negative step.
        const double ft = it->is_number() ? it->get<double>() : 0.0;
        if (!(ft > 0 && ft <= 1)) {
            error = "\"frameTime\" must be a number of seconds in (0, 1]";
            return std::nullopt;
        }
        s.frameTime = static_cast<float>(ft);
    }
    auto frames = j.find("frames");
    if (frames == j.end() || !frames->is_array()) {
        error = "no \"frames\" list";
        return std::nullopt;
    }
    for (const auto& f : *frames) {
        // The order matters: "frame" must be known to exist before it is indexed, because indexing
        // a const JSON object with a missing key is undefined, and known to be an integer before
        // its range is compared.
        if (!f.is_object() || !f.contains("frame") || !f["frame"].is_number_integer() ||
            f["frame"].get<std::int64_t>() < 0 || f["frame"].get<std::int64_t>() > kMaxFrame) {
            error = fmt::format("a frame entry without a \"frame\" number in 0..{}", kMaxFrame);
            return std::nullopt;
        }
        const auto frame = f["frame"].get<std::int64_t>();
        auto events = f.find("events");
        if (events == f.end() || !events->is_array()) {
            error = "frame " + std::to_string(frame) + ": no \"events\" list";
            return std::nullopt;
        }
        for (const auto& e : *events) {
            std::string why;
            auto ev = InputEventFromJson(e, why);
            if (!ev) {
                error = "frame " + std::to_string(frame) + ": " + why;
                return std::nullopt;
            }
            // Entries may come unsorted or repeat a frame; Add merges repeats in list order.
            s.Add(frame, *ev);
        }
    }
    if (auto it = j.find("length"); it != j.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > kMaxFrame) {
            error = fmt::format("\"length\" must be a frame count in 0..{}", kMaxFrame);
            return std::nullopt;
        }
        // Done after the events, so the stored length can extend the one Add derived but not cut
        // it. With the last event at frame 9, a stored 600 gives 600 and a stored 5 gives 10.
        s.length = std::max(s.length, it->get<std::int64_t>());
    }
    return s;
}

}  // namespace

std::optional<InputScript> InputScript::FromJsonText(const std::string& text, std::string& error) {
    auto doc = ParseJsonText(text, "");
    if (!doc) {
        error = doc.errors.front().message;
        return std::nullopt;
    }
    return ScriptFromJson(*doc.value, error);
}

bool InputScript::Save(const std::filesystem::path& file) const {
    // Opening truncates, so an existing replay is emptied before the new text is written. Binary
    // mode keeps line ends the same on all platforms.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("Input: cannot write replay file " + file.string());
        return false;
    }
    out << ToJsonText() << '\n';
    return static_cast<bool>(out);
}

LoadResult<InputScript> InputScript::LoadFile(const std::filesystem::path& file) {
    JsonReadOptions options;
    // 256 * 2^20 bytes, that is 256 MiB.
    options.maxBytes = std::size_t{256} << 20;
    auto doc = ReadJsonFile(file, file.string(), options);
    if (!doc) return LoadResult<InputScript>::Failed(doc.errors.front());
    std::string error;
    auto s = ScriptFromJson(*doc.value, error);
    if (!s) return LoadResult<InputScript>::Failed({file.string(), "", "", "broken replay: " + error});
    LoadResult<InputScript> r;
    r.value = std::make_shared<InputScript>(std::move(*s));
    return r;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file) {
    auto r = LoadFile(file);
    LogLoadErrors(r);
    if (!r) return std::nullopt;
    // LoadFile has just created this object and only r holds it, so its contents can be moved out
    // instead of copied.
    return std::move(*r.value);
}

std::string InputScript::RefusalFor(const std::string& runScene, const std::string& runBuild) const {
    // An empty recorded field matches any run. The build is compared first, so when both differ
    // the message names the build.
    if (!build.empty() && build != runBuild)
        return fmt::format("recorded by build '{}', this is build '{}'", build, runBuild);
    if (!scene.empty() && scene != runScene)
        return fmt::format("recorded in scene '{}', this run starts in '{}'", scene, runScene);
    return {};
}

}  // namespace nb
