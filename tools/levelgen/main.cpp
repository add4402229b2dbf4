// nb_levelgen: writes assets/levels/<name>.json for every tools/levelgen/levels/<name>.lvl.
// Run after changing a description and commit both. Options: --out <assets dir> (default:
// the source tree's assets/), --materials names|colors (the material library's looks, the
// default, or plain colours), --only <name>, --in <descriptions dir> (default: levels/ here).
// A bad line stops it with "<file>:<line>: <what is wrong> (<the line's first word>)" and exit
// status 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "level_builder.h"
#include "piece_sink.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path out = fs::path(NB_SOURCE_DIR) / "assets";
    fs::path in = fs::path(NB_SOURCE_DIR) / "tools" / "levelgen" / "levels";
    levelgen::Options options;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--in" && i + 1 < argc) {
            in = argv[++i];
        } else if (a == "--materials" && i + 1 < argc) {
            options.materialNames = std::string(argv[++i]) != "colors";
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::cerr << "usage: nb_levelgen [--out <assets dir>] [--materials colors|names] [--only NAME] "
                         "[--in <descriptions dir>]\n";
            return 2;
        }
    }
    if (!fs::is_directory(in)) {
        std::cerr << in.string() << ": no such folder of descriptions\n";
        return 1;
    }
    // Guard prefabs are looked up in the source tree, wherever the templates are written: a
    // template written elsewhere (to compare it with the committed one) is the same template.
    options.assets = fs::path(NB_SOURCE_DIR) / "assets";
    fs::create_directories(out / "levels");
    int written = 0;
    for (const auto& entry : fs::directory_iterator(in)) {
        if (entry.path().extension() != ".lvl") continue;
        const std::string name = entry.path().stem().string();
        if (!only.empty() && name != only) continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        try {
            const auto doc = levelgen::BuildLevel(name, text.str(), options);
            std::ofstream o(out / "levels" / (name + ".json"));
            o << doc.dump(1) << "\n";
            if (!o) throw std::runtime_error("cannot write the template");
            ++written;
            std::cout << "levels/" << name << ".json\n";
        } catch (const levelgen::LineError& e) {
            std::cerr << entry.path().string() << ":" << e.line() << ": " << e.why() << " (" << e.word()
                      << ")\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << entry.path().string() << ": " << e.what() << "\n";
            return 1;
        }
    }
    return written > 0 ? 0 : 1;
}
