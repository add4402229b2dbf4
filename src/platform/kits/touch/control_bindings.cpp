// Bindings as data: writing them back in the controls format, rebinding one button at run time
// without giving an input two jobs, and keeping the player's changes in the user's settings.
#include <algorithm>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/core.h"
#include "platform/core/json_file.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/prefs/settings.h"

namespace nb {

// Writes the structure that FromJson reads back, section by section. Only these three sections are
// produced, so a setting added to the class must be added in both methods to survive a save.
nlohmann::json ControlBindings::ToJson() const {
    nlohmann::json j;
    nlohmann::json& buttonsJson = j["buttons"] = nlohmann::json::object();
    // A button with no inputs still gets an entry, an empty object. Read back, that entry gives an
    // empty DesktopButton, so a button the player left unbound stays unbound instead of regaining
    // its default.
    for (const auto& [name, d] : buttons) {
        nlohmann::json b = nlohmann::json::object();
        if (!d.keys.empty()) {
            b["keys"] = nlohmann::json::array();
            for (KeyCode k : d.keys) b["keys"].push_back(std::string(KeyName(k)));
        }
        if (!d.mouseButtons.empty()) b["mouse"] = d.mouseButtons;
        if (!d.padButtons.empty()) {
            b["pad"] = nlohmann::json::array();
            for (GamepadButton p : d.padButtons) b["pad"].push_back(std::string(GamepadButtonName(p)));
        }
        buttonsJson[name] = std::move(b);
    }
    nlohmann::json& stick = j["stick"] = nlohmann::json::object();
    for (const auto& [name, a] : stickAxes) {
        nlohmann::json e = {{"positive", nlohmann::json::array()}, {"negative", nlohmann::json::array()}};
        for (KeyCode k : a.positive) e["positive"].push_back(std::string(KeyName(k)));
        for (KeyCode k : a.negative) e["negative"].push_back(std::string(KeyName(k)));
        // GamepadAxis::Count stands for "no pad axis", so the field is left out rather than
        // written as a name that GamepadAxisFromName would have to understand.
        if (a.padAxis != GamepadAxis::Count) e["pad"] = std::string(GamepadAxisName(a.padAxis));
        stick[name] = std::move(e);
    }
    j["look"] = {{"mouseSensitivity", mouseSensitivity},
                 {"padSensitivity", padSensitivity},
                 {"mouseLook", mouseLook},
                 {"invertLook", invertLook}};
    return j;
}

// Replaces the button's whole binding, not just the kind of input that was given. With the
// defaults, rebinding Kick to Space alone takes Space from Jump, which keeps pad A, and drops
// Kick's own Alpha2 and pad B. A name not yet in the map is added.
void ControlBindings::Rebind(const std::string& button, const DesktopButton& input) {
    for (auto& [name, d] : buttons) {
        if (name == button) continue;
        std::erase_if(d.keys, [&](KeyCode k) { return std::ranges::count(input.keys, k) > 0; });
        std::erase_if(d.mouseButtons, [&](int m) { return std::ranges::count(input.mouseButtons, m) > 0; });
        std::erase_if(d.padButtons,
                      [&](GamepadButton p) { return std::ranges::count(input.padButtons, p) > 0; });
    }
    buttons[button] = input;
}

// Builds a reverse index from each input to the buttons using it, then reports inputs with two or
// more names. The "key", "mouse" and "pad" prefixes keep the three kinds apart. If Punch and Throw
// both hold mouse button 0, the line reads "mouse 0: Punch and Throw". Stick axes are not
// examined.
std::vector<std::string> ControlBindings::Conflicts() const {
    std::map<std::string, std::vector<std::string>> users;
    for (const auto& [name, d] : buttons) {
        for (KeyCode k : d.keys) users["key " + std::string(KeyName(k))].push_back(name);
        for (int m : d.mouseButtons) users["mouse " + std::to_string(m)].push_back(name);
        for (GamepadButton p : d.padButtons)
            users["pad " + std::string(GamepadButtonName(p))].push_back(name);
    }
    std::vector<std::string> out;
    for (const auto& [input, names] : users) {
        if (names.size() < 2) continue;
        std::string line = input + ":";
        for (std::size_t i = 0; i < names.size(); ++i) line += (i ? " and " : " ") + names[i];
        out.push_back(line);
    }
    return out;
}

namespace {

/// The JSON document in `file`: nullopt with `error` set when it cannot be read or parsed;
/// an empty object when the file does not exist.
std::optional<nlohmann::json> ReadSettingsObject(const std::filesystem::path& file, std::string& error) {
    if (IsMissingFile(file)) return nlohmann::json::object();
    auto doc = Settings::ReadFile(file);
    if (!doc) {
        error = doc.errors.front().message;
        return std::nullopt;
    }
    return std::move(*doc.value);
}

}  // namespace

std::filesystem::path TouchControls::UserSettingsFile() {
    return Settings::DefaultOverridePath();
}

// Merges the player's changes over the bindings already loaded; buttons and axes the file does not
// mention keep theirs. FromJson checks the whole section before anything is applied, so a bad
// value leaves bindings_ untouched. A file without "controls" counts as success.
bool TouchControls::LoadUserBindings(const std::filesystem::path& settingsFile) {
    std::string error;
    const auto doc = ReadSettingsObject(settingsFile, error);
    std::optional<ControlBindings> user;
    if (doc) {
        auto it = doc->find("controls");
        if (it == doc->end()) return true;
        user = ControlBindings::FromJson(*it, error);
        if (user) {
            // Going through Rebind takes a saved input away from whichever button held it before,
            // so a player's key does not also trigger its default action.
            for (const auto& [name, d] : user->buttons) bindings_.Rebind(name, d);
            for (const auto& [name, a] : user->stickAxes) bindings_.stickAxes[name] = a;
            // FromJson fills absent look settings with initial values, so the raw JSON is
            // consulted to copy only those the player's file really contains. Otherwise a file
            // naming just "invertLook" would reset the sensitivities from controls.json.
            if (auto look = it->find("look"); look != it->end() && look->is_object()) {
                if (look->contains("mouseSensitivity")) bindings_.mouseSensitivity = user->mouseSensitivity;
                if (look->contains("padSensitivity")) bindings_.padSensitivity = user->padSensitivity;
                if (look->contains("mouseLook")) bindings_.mouseLook = user->mouseLook;
                if (look->contains("invertLook")) bindings_.invertLook = user->invertLook;
            }
            return true;
        }
    }
    // Reached both when the file cannot be read and when its "controls" section is rejected; error
    // holds the reason in either case.
    Log::Error("Touch controls: " + settingsFile.string() + ": controls: " + error +
               "; keeping the bindings");
    return false;
}

// Rereads the file and replaces only its "controls" entry, so the other settings stored there are
// carried over.
bool TouchControls::SaveUserBindings(const std::filesystem::path& settingsFile) const {
    std::string error;
    auto doc = ReadSettingsObject(settingsFile, error);
    if (!doc) {
        Log::Error("Touch controls: " + settingsFile.string() + ": " + error +
                   "; the bindings are not saved so the file is not lost");
        return false;
    }
    (*doc)["controls"] = bindings_.ToJson();
    // The result is not checked here: if the folder could not be made, opening the temporary file
    // below fails and is reported there.
    std::error_code ec;
    std::filesystem::create_directories(settingsFile.parent_path(), ec);
    // Written beside the file and renamed over it, so a crash never leaves half a file.
    const auto temp = settingsFile.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, since Windows generally refuses
        // to rename a file that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc->dump(1) << '\n';
        if (!out) {
            Log::Error("Touch controls: cannot write " + temp);
            return false;
        }
    }
    std::filesystem::rename(temp, settingsFile, ec);
    if (ec) {
        Log::Error("Touch controls: cannot replace " + settingsFile.string() + ": " + ec.message());
        // The message was logged first because this call overwrites ec.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace nb
