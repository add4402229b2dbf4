#include "platform/input/input_script.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace nb {

void InputScript::Add(std::int64_t frame, const InputEvent& e) {
    frames[frame].push_back(e);
    length = std::max(length, frame + 1);
}

void InputScript::Tap(std::int64_t frame, KeyCode key, int holdFrames) {
    Add(frame, InputEvent::Key(key, true));
    Add(frame + std::max(1, holdFrames), InputEvent::Key(key, false));
}

std::string InputScript::ToJsonText() const {
    nlohmann::json j;
    j["version"] = 1;
    j["screen"] = {screenWidth, screenHeight};
    j["seed"] = seed;
    j["frameTime"] = frameTime;
    j["length"] = length;
    auto& list = j["frames"] = nlohmann::json::array();
    for (const auto& [frame, events] : frames) {
        nlohmann::json f;
        f["frame"] = frame;
        auto& ev = f["events"] = nlohmann::json::array();
        for (const auto& e : events) ev.push_back(ToJson(e));
        list.push_back(std::move(f));
    }
    return j.dump(1);
}

std::optional<InputScript> InputScript::FromJsonText(const std::string& text, std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    InputScript s;
    if (auto it = j.find("screen"); it != j.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
            !(*it)[1].is_number_integer()) {
            error = "\"screen\" must be [width, height]";
            return std::nullopt;
        }
        s.screenWidth = std::max(1, (*it)[0].get<int>());
        s.screenHeight = std::max(1, (*it)[1].get<int>());
    }
    if (auto it = j.find("seed"); it != j.end() && it->is_number_unsigned())
        s.seed = it->get<std::uint64_t>();
    if (auto it = j.find("frameTime"); it != j.end() && it->is_number() && it->get<float>() > 0)
        s.frameTime = it->get<float>();
    auto frames = j.find("frames");
    if (frames == j.end() || !frames->is_array()) {
        error = "no \"frames\" list";
        return std::nullopt;
    }
    for (const auto& f : *frames) {
        if (!f.is_object() || !f.contains("frame") || !f["frame"].is_number_integer() ||
            f["frame"].get<std::int64_t>() < 0) {
            error = "a frame entry without a non-negative \"frame\" number";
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
            s.Add(frame, *ev);
        }
    }
    if (auto it = j.find("length"); it != j.end() && it->is_number_integer())
        s.length = std::max(s.length, it->get<std::int64_t>());
    return s;
}

bool InputScript::Save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("Input: cannot write replay file " + file.string());
        return false;
    }
    out << ToJsonText() << '\n';
    return static_cast<bool>(out);
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Input: cannot open replay file " + file.string());
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto s = FromJsonText(ss.str(), error);
    if (!s) Log::Error("Input: broken replay file " + file.string() + ": " + error);
    return s;
}

}  // namespace nb
