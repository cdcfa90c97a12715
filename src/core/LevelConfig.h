#pragma once
// The level catalogue: every level's common description, which levels a series offers at each stage,
// the levels of the level-select list, and the reward rows by place.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/GameMode.h"
#include "core/Reward.h"

namespace Kerfuzz::Level {

/// How a won level's icon background is chosen.
enum class TypeAwards : int32_t { Place = 0, WinLose = 1 };

struct CharactersSettings {
    bool CarefulBots = false;
    float KnockoutDuration = 0.5f;
    float FallKnockoutDuration = 0.3f;
    glm::vec3 StartDirection{1, 0, 0};
};

struct CommonLevelInfo {
    std::string IdLevel;
    std::string NameForAnalytic;
    std::string ScenePath;
    std::string LevelName;
    std::string DescRulse;
    std::string DescShortRulse;
    std::string TemplateCondition;
    std::string Preview;  // picture names
    std::string Icon;
    Kerfuzz::Level::TypeAwards TypeAwards = Kerfuzz::Level::TypeAwards::Place;
    Kerfuzz::Level::CharactersSettings CharactersSettings;
};

struct SpecificLevelInfo {
    std::string IdLevel;
    int CharactersPassing = 0;
    int MaxChar = 0;
};

struct SeriesLevelInfo : SpecificLevelInfo {
    int NumberQueue = 0;
};

struct LevelReward {
    glm::ivec2 RangeLevel{0, 0};
    int BaseSoftReward = 0;
    glm::ivec2 RangeExtraSoftReward{0, 0};
    int BPExp = 0;
};

class LevelConfig {
public:
    std::vector<CommonLevelInfo> CommonLevelInfos;
    std::vector<SeriesLevelInfo> LevelSeriesInfos;
    std::vector<SpecificLevelInfo> LevelSoloInfos;
    std::vector<SeveralRewards> RewardForFall;
    int CountLevelInSession = 3;
    std::string WinMsg = "Qualified!";
    std::string LoseMsg = "Eliminated!";
    int MaxCountChar = 0;
    std::vector<LevelReward> LevelRewards;
    std::vector<std::string> IconBackPlaces;
    std::string LoseBack;
    std::string LoseIcon;

    /// The first level with this id, or null.
    const CommonLevelInfo* GetCommonInfo(const std::string& levelId) const;
    /// The level's entry for a game mode (series or level-select list), or null.
    const SpecificLevelInfo* GetSpecificInfo(const std::string& levelId, Game::GameMode gameMode) const;
};

void from_json(const nlohmann::json& j, CharactersSettings& v);
void from_json(const nlohmann::json& j, CommonLevelInfo& v);
void from_json(const nlohmann::json& j, SpecificLevelInfo& v);
void from_json(const nlohmann::json& j, SeriesLevelInfo& v);
void from_json(const nlohmann::json& j, LevelReward& v);
void from_json(const nlohmann::json& j, LevelConfig& v);

}  // namespace Kerfuzz::Level
