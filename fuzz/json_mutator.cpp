// Structure-aware mutation for the JSON loaders. Byte flips rarely keep a file valid JSON and
// never build what breaks loaders: nesting thousands deep, lists thousands long, numbers past
// float range, names that climb out of the asset folder. This mutator parses the input and
// makes such changes to its tree, and leaves the rest to libFuzzer's own mutations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Json = nlohmann::json;
using Rng = std::minstd_rand;

/// Inputs nested deeper than this are mutated as bytes only.
constexpr std::size_t kMaxDepth = 300;

std::size_t Pick(Rng& rng, std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

// Every node of the tree, parents before children (bounded: a huge document mutates anyway).
void Collect(Json& j, std::vector<Json*>& out) {
    std::vector<Json*> todo{&j};
    while (!todo.empty() && out.size() < 20000) {
        Json* n = todo.back();
        todo.pop_back();
        out.push_back(n);
        if (n->is_structured())
            for (auto& c : *n) todo.push_back(&c);
    }
}

Json ExtremeNumber(Rng& rng) {
    switch (Pick(rng, 12)) {
        case 0:
            return 1e39;
        case 1:
            return -1e39;
        case 2:
            return 3.5e38;
        case 3:
            return 1e308;
        case 4:
            return -0.0;
        case 5:
            return 2147483648LL;
        case 6:
            return -2147483649LL;
        case 7:
            return INT64_MAX;
        case 8:
            return UINT64_MAX;
        case 9:
            return 1e-45;
        case 10:
            return INT64_MAX - 1;
        default:
            return -1;
    }
}

Json OddString(Rng& rng, const std::vector<std::string>& words) {
    switch (Pick(rng, 8)) {
        case 0:
            return "..";
        case 1:
            return "../../../etc/passwd";
        case 2:
            return "/etc/passwd";
        case 3:
            return std::string(1 + Pick(rng, 70000), 'A');
        case 4:
            return "";
        case 5:
            return "a.b.c";
        default:
            return words.empty() ? Json("x") : Json(words[Pick(rng, words.size())]);
    }
}

// Puts a copy of `node` inside itself, `levels` deep, where one of its own descendants of the
// same kind sat: children in children, motions in motions, machines in machines.
bool NestInSelf(Json& node, std::size_t levels, Rng& rng) {
    if (!node.is_structured()) return false;
    std::vector<Json::json_pointer> paths;
    std::vector<std::pair<Json::json_pointer, const Json*>> todo{{Json::json_pointer(), &node}};
    while (!todo.empty() && paths.size() < 2000) {
        auto [ptr, n] = todo.back();
        todo.pop_back();
        if (!ptr.empty() && n->type() == node.type()) paths.push_back(ptr);
        if (n->is_object()) {
            for (auto it = n->begin(); it != n->end(); ++it) todo.push_back({ptr / it.key(), &*it});
        } else if (n->is_array()) {
            for (std::size_t i = 0; i < n->size(); ++i) todo.push_back({ptr / i, &(*n)[i]});
        }
    }
    if (paths.empty()) return false;
    const Json::json_pointer at = paths[Pick(rng, paths.size())];
    // Past a few hundred levels every loader refuses the file anyway; deeper only costs stack
    // in the mutator's own copies and dumps.
    const std::string where = at.to_string();
    const auto step =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, std::count(where.begin(), where.end(), '/')));
    levels = std::min(levels, kMaxDepth / step);
    const Json pattern = node;
    Json* cursor = &node;
    for (std::size_t i = 0; i < levels; ++i) {
        (*cursor)[at] = pattern;
        cursor = &(*cursor)[at];
    }
    return true;
}

bool Mutate(Json& doc, Rng& rng) {
    std::vector<Json*> nodes;
    Collect(doc, nodes);
    std::vector<std::string> words;
    for (Json* n : nodes)
        if (n->is_string() && words.size() < 200) words.push_back(n->get<std::string>());
    Json& n = *nodes[Pick(rng, nodes.size())];
    switch (Pick(rng, 8)) {
        case 0:
        case 1:
            if (!n.is_number()) return false;
            n = ExtremeNumber(rng);
            return true;
        case 2:
            if (!n.is_string()) return false;
            n = OddString(rng, words);
            return true;
        case 3: {
            if (!n.is_array() || n.empty()) return false;
            const Json e = n[Pick(rng, n.size())];
            const std::size_t copies = 1 + Pick(rng, Pick(rng, 2) ? 8 : 3000);
            for (std::size_t i = 0; i < copies; ++i) n.push_back(e);
            return true;
        }
        case 4: {
            const std::size_t levels = Pick(rng, 2) ? 1 + Pick(rng, 8) : 20 + Pick(rng, 400);
            return NestInSelf(n, levels, rng);
        }
        case 5:
            if (!n.is_object() || n.empty()) return false;
            n.erase(std::next(n.begin(), static_cast<std::ptrdiff_t>(Pick(rng, n.size()))));
            return true;
        case 6: {
            // Same key, other kind of value.
            const Json values[] = {nullptr, true, 0, "x", Json::array(), Json::object()};
            n = values[Pick(rng, 6)];
            return true;
        }
        default:
            if (!n.is_number() && !n.is_string()) return false;
            n = n.is_number() ? Json(n.dump()) : ExtremeNumber(rng);
            return true;
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    Rng rng(seed);
    if (Pick(rng, 3) == 0) return LLVMFuzzerMutate(data, size, maxSize);
    // Inputs too deep to walk safely are left to plain mutation.
    bool deep = false;
    auto limit = [&deep](int depth, Json::parse_event_t, Json&) {
        if (static_cast<std::size_t>(depth) > kMaxDepth) deep = true;
        return !deep;
    };
    Json doc = Json::parse(data, data + size, limit, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (deep || doc.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    bool changed = false;
    for (int tries = 0; tries < 8 && !changed; ++tries) changed = Mutate(doc, rng);
    if (!changed) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string out = doc.dump();
    if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
