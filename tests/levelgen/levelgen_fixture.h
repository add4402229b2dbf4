#pragma once
// What the level generator's tests build with: a template from a few description lines, the
// objects of one of its groups, and what a bad description fails with.
#include <stdexcept>
#include <string>

#include "level_builder.h"

namespace levelgen_test {

using Json = nlohmann::ordered_json;

/// The template of `text`, built as the generator builds one (prefabs from the source tree).
inline Json BuildTestLevel(const std::string& text) {
    levelgen::Options o;
    o.assets = NB_TEST_ASSETS;
    return levelgen::BuildLevel("Level_T", text, o);
}

/// The objects of one group of the template's root.
inline const Json& GroupChildren(const Json& doc, const std::string& group) {
    for (const Json& g : doc["objects"][0]["children"])
        if (g["name"] == group) return g["children"];
    throw std::runtime_error("no group " + group);
}

/// The message building `text` fails with, empty when it builds.
inline std::string FailureOf(const std::string& text) {
    try {
        BuildTestLevel(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace levelgen_test
