#pragma once
// The small test course in place of the shipped levels: six characters (the player with its rig), a
// straight race with checkpoints and a drop, the level finish scene; three of six qualify. A session
// from the menu then plays to its end under the level rules, quickly.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/LevelConfig.h"
#include "engine/core/SceneManager.h"

namespace KerfuzzTest {

inline nlohmann::json CourseFixture(const char* name) {
    std::ifstream in(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/" + name);
    return nlohmann::json::parse(in);
}

/// Registers the course's scenes under the shipped names and makes every series level one of them.
inline void UseTestCourse(Kerfuzz::Level::LevelConfig& config) {
    Engine::SceneManager::RegisterSceneData("DevArena", CourseFixture("RaceDevArenaRig.json"));
    Engine::SceneManager::RegisterSceneData("Level_RaceMeadow", CourseFixture("RaceTrack.json"));
    Engine::SceneManager::RegisterSceneData("Level_RaceSlopes", CourseFixture("RaceTrack.json"));
    Engine::SceneManager::RegisterSceneData("LevelFinishScene", CourseFixture("RaceFinishScene.json"));
    config.LevelSeriesInfos.clear();
    for (int stage = 0; stage < config.CountLevelInSession; ++stage) {
        Kerfuzz::Level::SeriesLevelInfo info;
        info.IdLevel = stage % 2 ? "race_slopes" : "race_meadow";
        info.CharactersPassing = 3;
        info.MaxChar = 60;
        info.NumberQueue = stage;
        config.LevelSeriesInfos.push_back(info);
    }
}

}  // namespace KerfuzzTest
