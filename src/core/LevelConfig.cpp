/*
 * Fills the level configuration from JSON and answers lookups by level id. The from_json overloads
 * follow the nesting of the data, from single rewards up to the whole LevelConfig, and pass each
 * field through Opt, so a partial file still gives a usable object. The two getters then search
 * the loaded lists in order and return pointers into them.
 */
#include "core/LevelConfig.h"

#include "engine/core/JsonMath.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"

namespace Kerfuzz::Level {

namespace {
// Absent members keep their defaults; a member of the wrong type is logged with its file and field.
template <class T>
void Opt(const nlohmann::json& j, const char* name, T& out) {
    Engine::JsonReadField(j, name, out);
}
}  // namespace

void from_json(const nlohmann::json& j, Reward& r) {
    Opt(j, "Type", r.Type);
    Opt(j, "Count", r.Count);
}

void from_json(const nlohmann::json& j, SeveralRewards& r) { Opt(j, "Rewards", r.Rewards); }

void from_json(const nlohmann::json& j, CharactersSettings& v) {
    Opt(j, "CarefulBots", v.CarefulBots);
    Opt(j, "KnockoutDuration", v.KnockoutDuration);
    Opt(j, "FallKnockoutDuration", v.FallKnockoutDuration);
    Opt(j, "StartDirection", v.StartDirection);
}

void from_json(const nlohmann::json& j, CommonLevelInfo& v) {
    Opt(j, "IdLevel", v.IdLevel);
    Opt(j, "NameForAnalytic", v.NameForAnalytic);
    Opt(j, "ScenePath", v.ScenePath);
    Opt(j, "LevelName", v.LevelName);
    Opt(j, "DescRulse", v.DescRulse);
    Opt(j, "DescShortRulse", v.DescShortRulse);
    Opt(j, "TemplateCondition", v.TemplateCondition);
    Opt(j, "Preview", v.Preview);
    Opt(j, "Icon", v.Icon);
    Opt(j, "TypeAwards", v.TypeAwards);
    Opt(j, "CharactersSettings", v.CharactersSettings);
}

void from_json(const nlohmann::json& j, SpecificLevelInfo& v) {
    Opt(j, "IdLevel", v.IdLevel);
    Opt(j, "CharactersPassing", v.CharactersPassing);
    Opt(j, "MaxChar", v.MaxChar);
}

void from_json(const nlohmann::json& j, SeriesLevelInfo& v) {
    // The cast selects the overload for the base part, which reads the shared fields. Without it
    // the call would choose this same function again and recurse without end.
    from_json(j, static_cast<SpecificLevelInfo&>(v));
    Opt(j, "NumberQueue", v.NumberQueue);
}

void from_json(const nlohmann::json& j, LevelReward& v) {
    Opt(j, "RangeLevel", v.RangeLevel);
    Opt(j, "BaseSoftReward", v.BaseSoftReward);
    Opt(j, "RangeExtraSoftReward", v.RangeExtraSoftReward);
    Opt(j, "BPExp", v.BPExp);
}

void from_json(const nlohmann::json& j, LevelConfig& v) {
    Opt(j, "CommonLevelInfos", v.CommonLevelInfos);
    Opt(j, "LevelSeriesInfos", v.LevelSeriesInfos);
    Opt(j, "LevelSoloInfos", v.LevelSoloInfos);
    Opt(j, "RewardForFall", v.RewardForFall);
    Opt(j, "CountLevelInSession", v.CountLevelInSession);
    Opt(j, "WinMsg", v.WinMsg);
    Opt(j, "LoseMsg", v.LoseMsg);
    Opt(j, "MaxCountChar", v.MaxCountChar);
    Opt(j, "LevelRewards", v.LevelRewards);
    Opt(j, "IconBackPlaces", v.IconBackPlaces);
    Opt(j, "LoseBack", v.LoseBack);
    Opt(j, "LoseIcon", v.LoseIcon);
}

// The first entry with the id wins if there are duplicates, and null means there is none, so
// callers have to check. The pointer refers to an element of CommonLevelInfos and holds only while
// that list is left unchanged.
const CommonLevelInfo* LevelConfig::GetCommonInfo(const std::string& levelId) const {
    for (const auto& info : CommonLevelInfos)
        if (info.IdLevel == levelId) return &info;
    return nullptr;
}

const SpecificLevelInfo* LevelConfig::GetSpecificInfo(const std::string& levelId, Game::GameMode gameMode) const {
    // Solo levels have their own list, and an id missing there gives null even if the series list
    // has it, so limits of one mode never stand in for the other's.
    if (gameMode == Game::GameMode::SoloMap) {
        for (const auto& info : LevelSoloInfos)
            if (info.IdLevel == levelId) return &info;
        return nullptr;
    }
    // An unknown mode is logged but doesn't end the lookup: a value of 5 writes the error and is
    // then searched in LevelSeriesInfos like Series.
    if (gameMode != Game::GameMode::Series)
        Engine::Log::Error("{0} is unknow game mode!!!", static_cast<int32_t>(gameMode));
    for (const auto& info : LevelSeriesInfos)
        if (info.IdLevel == levelId) return &info;
    return nullptr;
}

}  // namespace Kerfuzz::Level
