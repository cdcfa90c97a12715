// Build-time generator of the floor levels: every page assets/arenas/<Name>.json becomes the level
// scene generated/scenes/<scene>.json (the page's "scene", by default Level_<Name>).
//
// Usage: kz_arena_generator ARENAS_DIR OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Arena.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARENAS_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = fs::path(argv[2]) / "scenes";
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "can't create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.path().extension() == ".json") pages.push_back(entry.path());
    if (ec || pages.empty()) {
        std::fprintf(stderr, "no arena pages in %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const fs::path& path : pages) {
        nlohmann::json page;
        try {
            std::ifstream in(path);
            page = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            ++failures;
            continue;
        }
        const std::string stem = path.stem().string();
        const std::string scene = page.value("scene", "Level_" + stem);
        std::vector<std::string> errors;
        const nlohmann::json data = KerfuzzTools::Arena::Expand(page, errors);
        if (!errors.empty()) {
            for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
            ++failures;
            continue;
        }
        std::ofstream(out / (scene + ".json")) << data.dump(1) << "\n";
        std::printf("%s: %s, %d start positions\n", stem.c_str(), scene.c_str(), data.value("startPositions", 0));
    }
    return failures ? 1 : 0;
}
