/*
 * Turns season points into levels and back for one season's ladder, and fills the ladder from
 * JSON. The lookups share one numbering: the rung at index level - 1 holds the point total at
 * which that level ends. A pointer from GetSeason leads into the loaded vector, so it lasts only
 * while that vector stays unchanged.
 */
#include "progression/BattlePassConfig.h"

#include <nlohmann/json.hpp>

#include "engine/io/JsonFields.h"

namespace Kerfuzz::BattlePass {

const BattlePassSeason* BattlePassConfig::GetSeason(int32_t id) const {
    for (const auto& season : BattlePassSeasons)
        if (season.Id == id) return &season;
    return nullptr;
}

int32_t BattlePassConfig::GetMaxLevel(int32_t seasonId) const {
    const BattlePassSeason* season = GetSeason(seasonId);
    return season ? static_cast<int32_t>(season->BattlePassElements.size()) + 1 : 0;
}

int32_t BattlePassConfig::GetExpForLevel(int32_t seasonId, int32_t level) const {
    if (level <= 0) return 0;
    const BattlePassSeason* season = GetSeason(seasonId);
    if (!season || level > static_cast<int32_t>(season->BattlePassElements.size())) return -1;
    return season->BattlePassElements[static_cast<size_t>(level - 1)].NeedExp;
}

// Counts rungs up to the first one out of reach, so rungs must be stored in rising NeedExp order.
// With rungs at 100 and 250, 99 points give level 1, exactly 100 give 2, and 250 or more give 3,
// the same as GetMaxLevel.
int32_t BattlePassConfig::GetLevelFromExp(int32_t seasonId, int32_t exp) const {
    const BattlePassSeason* season = GetSeason(seasonId);
    if (!season) return 0;
    int32_t level = 1;
    for (const auto& element : season->BattlePassElements) {
        if (element.NeedExp > exp) return level;
        ++level;
    }
    return level;
}

void from_json(const nlohmann::json& j, BattlePassElement& e) {
    Engine::JsonReadField(j, "Type", e.Type);
    Engine::JsonReadField(j, "Id", e.Id);
    Engine::JsonReadField(j, "NeedExp", e.NeedExp);
    Engine::JsonReadField(j, "NeedShowCount", e.NeedShowCount);
    Engine::JsonReadField(j, "Count", e.Count);
}

void from_json(const nlohmann::json& j, BattlePassSeason& s) {
    Engine::JsonReadField(j, "Id", s.Id);
    Engine::JsonReadField(j, "BattlePassElements", s.BattlePassElements);
}

void from_json(const nlohmann::json& j, BattlePassConfig& c) {
    Engine::JsonReadField(j, "BattlePassSeasons", c.BattlePassSeasons);
    Engine::JsonReadField(j, "CurSeason", c.CurSeason);
}

}  // namespace Kerfuzz::BattlePass
