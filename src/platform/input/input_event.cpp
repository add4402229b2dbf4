/*
 * Converts input events to JSON objects and back for scripts and replays. The event type decides
 * which fields are written and which are required on reading: keys and pad controls travel by
 * name, so stored text does not depend on enum values. Reading is strict about the type and
 * control names but lenient about numbers, which fall back to defaults.
 */
#include "platform/input/input_event.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace nb {
namespace {

using Type = InputEvent::Type;
// Used in both directions, so writer and reader share one spelling. A new Type needs a row and a
// larger array size; without a row ToJson would write an object with no "type", which
// InputEventFromJson refuses. Renaming an entry makes text saved under the old name unreadable.
constexpr std::array<std::pair<std::string_view, Type>, 14> kTypes = {{
    {"keyDown", Type::KeyDown},
    {"keyUp", Type::KeyUp},
    {"mouseMove", Type::MouseMove},
    {"mouseDown", Type::MouseDown},
    {"mouseUp", Type::MouseUp},
    {"mouseWheel", Type::MouseWheel},
    {"touchDown", Type::TouchDown},
    {"touchMove", Type::TouchMove},
    {"touchUp", Type::TouchUp},
    {"touchCancel", Type::TouchCancel},
    {"padDown", Type::PadButtonDown},
    {"padUp", Type::PadButtonUp},
    {"padAxis", Type::PadAxis},
    {"focus", Type::Focus},
}};

bool IsKey(Type t) {
    return t == Type::KeyDown || t == Type::KeyUp;
}
bool IsPadButton(Type t) {
    return t == Type::PadButtonDown || t == Type::PadButtonUp;
}
bool HasPosition(Type t) {
    return t == Type::MouseMove || t == Type::MouseDown || t == Type::MouseUp || t == Type::TouchDown ||
           t == Type::TouchMove || t == Type::TouchUp || t == Type::TouchCancel;
}

// A missing or non-numeric field gives the fallback instead of an error.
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
        // An id outside the enum yields an empty name, which the reader rejects as an unknown
        // button.
        j["button"] = std::string(GamepadButtonName(static_cast<GamepadButton>(e.id)));
    } else if (e.type == Type::PadAxis) {
        j["axis"] = std::string(GamepadAxisName(static_cast<GamepadAxis>(e.id)));
        j["value"] = e.value;
    } else if (e.type == Type::Focus) {
        // Written even when 0, because the reader takes a missing focus value as 1, meaning
        // gained.
        j["value"] = e.value;
    } else {
        j["id"] = e.id;
    }
    if (HasPosition(e.type)) {
        j["x"] = e.position.x;
        j["y"] = e.position.y;
    }
    // A move with zero delta omits it and reads back as zero; a wheel event keeps its delta in any
    // case, since that is its whole content.
    if (e.type == Type::MouseWheel || (e.type == Type::MouseMove && e.delta != Vec2(0, 0))) {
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
        // A missing or non-text "key" ends up as nullopt too, so one error covers absent and
        // unknown names.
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
    } else if (e.type == Type::PadAxis) {
        const auto a = j.contains("axis") && j["axis"].is_string()
                           ? GamepadAxisFromName(j["axis"].get<std::string>())
                           : std::nullopt;
        if (!a) {
            error = "unknown gamepad axis in " + j.dump();
            return std::nullopt;
        }
        e.id = static_cast<int>(*a);
    } else {
        // The id is optional here: without it a mouse event means button 0 and a touch means
        // finger 0.
        auto it = j.find("id");
        if (it != j.end() && it->is_number_integer()) e.id = it->get<int>();
    }
    // These fields are read for all types, whether or not the type uses them. So {"type": "focus"}
    // alone means focus gained, while a "padAxis" without a value means a centred stick.
    e.value = Num(j, "value", e.type == Type::Focus ? 1.0f : 0.0f);
    e.position = {Num(j, "x"), Num(j, "y")};
    e.delta = {Num(j, "dx"), Num(j, "dy")};
    return e;
}

}  // namespace nb
