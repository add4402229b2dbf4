#include "platform/input/input_event.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace nb {
namespace {

using T = InputEvent::Type;
constexpr std::array<std::pair<std::string_view, T>, 14> kTypes = {{
    {"keyDown", T::KeyDown},
    {"keyUp", T::KeyUp},
    {"mouseMove", T::MouseMove},
    {"mouseDown", T::MouseDown},
    {"mouseUp", T::MouseUp},
    {"mouseWheel", T::MouseWheel},
    {"touchDown", T::TouchDown},
    {"touchMove", T::TouchMove},
    {"touchUp", T::TouchUp},
    {"touchCancel", T::TouchCancel},
    {"padDown", T::PadButtonDown},
    {"padUp", T::PadButtonUp},
    {"padAxis", T::PadAxis},
    {"focus", T::Focus},
}};

bool IsKey(T t) {
    return t == T::KeyDown || t == T::KeyUp;
}
bool IsPadButton(T t) {
    return t == T::PadButtonDown || t == T::PadButtonUp;
}
bool HasPosition(T t) {
    return t == T::MouseMove || t == T::MouseDown || t == T::MouseUp || t == T::TouchDown ||
           t == T::TouchMove || t == T::TouchUp || t == T::TouchCancel;
}

float Num(const nlohmann::json& j, const char* key, float fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

}  // namespace

nlohmann::json ToJson(const InputEvent& e) {
    nlohmann::json j;
    for (const auto& [name, t] : kTypes)
        if (t == e.type) j["type"] = std::string(name);
    if (IsKey(e.type)) {
        j["key"] = std::string(KeyName(e.key));
    } else if (IsPadButton(e.type)) {
        j["button"] = std::string(GamepadButtonName(static_cast<GamepadButton>(e.id)));
    } else if (e.type == T::PadAxis) {
        j["axis"] = std::string(GamepadAxisName(static_cast<GamepadAxis>(e.id)));
        j["value"] = e.value;
    } else if (e.type == T::Focus) {
        j["value"] = e.value;
    } else {
        j["id"] = e.id;
    }
    if (HasPosition(e.type)) {
        j["x"] = e.position.x;
        j["y"] = e.position.y;
    }
    if (e.type == T::MouseWheel || (e.type == T::MouseMove && e.delta != Vec2(0, 0))) {
        j["dx"] = e.delta.x;
        j["dy"] = e.delta.y;
    }
    return j;
}

std::optional<InputEvent> InputEventFromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        error = "event without a \"type\"";
        return std::nullopt;
    }
    const std::string type = j["type"].get<std::string>();
    InputEvent e;
    bool known = false;
    for (const auto& [name, t] : kTypes) {
        if (name == type) {
            e.type = t;
            known = true;
        }
    }
    if (!known) {
        error = "unknown event type '" + type + "'";
        return std::nullopt;
    }
    if (IsKey(e.type)) {
        const auto k = j.contains("key") && j["key"].is_string() ? KeyFromName(j["key"].get<std::string>())
                                                                 : std::nullopt;
        if (!k) {
            error = "unknown key in " + j.dump();
            return std::nullopt;
        }
        e.key = *k;
    } else if (IsPadButton(e.type)) {
        const auto b = j.contains("button") && j["button"].is_string()
                           ? GamepadButtonFromName(j["button"].get<std::string>())
                           : std::nullopt;
        if (!b) {
            error = "unknown gamepad button in " + j.dump();
            return std::nullopt;
        }
        e.id = static_cast<int>(*b);
    } else if (e.type == T::PadAxis) {
        const auto a = j.contains("axis") && j["axis"].is_string()
                           ? GamepadAxisFromName(j["axis"].get<std::string>())
                           : std::nullopt;
        if (!a) {
            error = "unknown gamepad axis in " + j.dump();
            return std::nullopt;
        }
        e.id = static_cast<int>(*a);
    } else {
        auto it = j.find("id");
        if (it != j.end() && it->is_number_integer()) e.id = it->get<int>();
    }
    e.value = Num(j, "value", e.type == T::Focus ? 1.0f : 0.0f);
    e.position = {Num(j, "x"), Num(j, "y")};
    e.delta = {Num(j, "dx"), Num(j, "dy")};
    return e;
}

}  // namespace nb
