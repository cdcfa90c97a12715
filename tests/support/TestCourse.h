#pragma once
// Test data: the game's assets with the small test course in place of the levels.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace KerfuzzTest {

// A copy of the assets whose levels are the small test course, so a session plays to its end.
inline std::filesystem::path TestCourseAssets(const std::string& dir) {
    const std::filesystem::path assets = std::filesystem::path(dir) / "assets";
    std::filesystem::create_directories(assets);
    std::filesystem::copy(KERFUZZ_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path fixtures = std::filesystem::path(KERFUZZ_FIXTURES_DIR) / "levels";
    const auto over = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(fixtures / "RaceDevArenaRig.json", assets / "scenes" / "DevArena.json", over);
    std::filesystem::copy_file(fixtures / "RaceTrack.json", assets / "scenes" / "Level_RaceMeadow.json", over);
    std::filesystem::copy_file(fixtures / "RaceTrack.json", assets / "scenes" / "Level_RaceSlopes.json", over);
    std::filesystem::copy_file(fixtures / "RaceFinishScene.json", assets / "scenes" / "LevelFinishScene.json", over);
    std::ifstream in(assets / "configs" / "LevelConfig.json");
    nlohmann::json config = nlohmann::json::parse(in);
    config["CountLevelInSession"] = 2;
    config["LevelSeriesInfos"] = nlohmann::json::parse(
        R"([{"IdLevel": "race_meadow", "CharactersPassing": 3, "MaxChar": 60, "NumberQueue": 0},
            {"IdLevel": "race_slopes", "CharactersPassing": 3, "MaxChar": 60, "NumberQueue": 1}])");
    std::ofstream(assets / "configs" / "LevelConfig.json") << config.dump(1);
    return assets;
}

}  // namespace KerfuzzTest
