#pragma once
// Scene-file pieces for civilians in the guard arena: a civilian from its prefab, a group of
// way points, a cell gate; and what the effects channel has played.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "civilians/civillion_ai.h"
#include "guard_arena.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"

namespace civ {

using json = nlohmann::json;

inline json Civilian(const std::string& prefab, const std::string& name, nb::Vec3 at,
                     const json& fields = json::object()) {
    return {{"prefab", "prefabs/" + prefab},
            {"name", name},
            {"position", {at.x, at.y, at.z}},
            {"override", {{"CivillionAI", fields}}}};
}

inline json WayPoints(const std::string& name, const std::vector<nb::Vec3>& points) {
    json children = json::array();
    for (std::size_t i = 0; i < points.size(); ++i)
        children.push_back(GuardArena::Point(name + "_" + std::to_string(i), points[i]));
    return {{"name", name}, {"children", children}};
}

inline CivillionAI& Civ(GuardArena& arena, const std::string& name) {
    nb::GameObject* go = arena.engine().Find(name);
    if (!go || !go->GetComponent<CivillionAI>()) throw std::runtime_error("no civilian " + name);
    return *go->GetComponent<CivillionAI>();
}

inline bool PlayingAny(const CivillionAI& c, std::initializer_list<const char*> clips) {
    for (const char* clip : clips)
        if (c.ani && c.ani->IsPlaying(clip)) return true;
    return false;
}

/// Clips started on the effects channel, noted once per frame.
struct Heard {
    std::vector<std::string> clips;
    void Note() {
        SoundManager* sm = SoundManager::soundInitializer;
        nb::AudioSource* fx = sm ? sm->SoundAudioSource.Get() : nullptr;
        if (!fx || !fx->isPlaying() || !fx->clip) return;
        if (clips.empty() || clips.back() != fx->clip.path) clips.push_back(fx->clip.path);
    }
    bool Has(SoundManager::Clip SoundManager::*field) const {
        const std::string& want = (SoundManager::Instance().*field).path;
        for (const auto& c : clips)
            if (c == want) return true;
        return false;
    }
};

}  // namespace civ
