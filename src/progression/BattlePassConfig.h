#pragma once
// The battle pass's seasons: one ladder of prizes per season, each rung reached at a total of season
// points. Level 1 is the start; rung k (from 0) is level k + 2, so the top level is rungs + 1.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "progression/EconomyTypes.h"

namespace Kerfuzz::BattlePass {

using Economy::TypePrizeButtlePass;

/// One rung of the ladder.
struct BattlePassElement {
    Economy::TypePrizeButtlePass Type = Economy::TypePrizeButtlePass::None;
    /// Skin id for a skin, money icon id for money.
    std::string Id;
    /// Total season points that reach this rung's level.
    int32_t NeedExp = 0;
    /// Whether screens show Count.
    bool NeedShowCount = true;
    /// Amount of money or tokens.
    int32_t Count = 0;
};

struct BattlePassSeason {
    int32_t Id = 0;
    std::vector<BattlePassElement> BattlePassElements;
};

class BattlePassConfig {
public:
    std::vector<BattlePassSeason> BattlePassSeasons;
    /// Id of the current season; -1 is unset.
    int32_t CurSeason = -1;

    /// The first season with that id, or null.
    const BattlePassSeason* GetSeason(int32_t id) const;
    /// Rungs + 1; 0 for a missing season.
    int32_t GetMaxLevel(int32_t seasonId) const;
    /// Points at which `level` ends: 0 for level <= 0; -1 for a missing season or a level past the rungs.
    int32_t GetExpForLevel(int32_t seasonId, int32_t level) const;
    /// The level `exp` points reach; 0 for a missing season.
    int32_t GetLevelFromExp(int32_t seasonId, int32_t exp) const;
};

void from_json(const nlohmann::json& j, BattlePassElement& e);
void from_json(const nlohmann::json& j, BattlePassSeason& s);
void from_json(const nlohmann::json& j, BattlePassConfig& c);

}  // namespace Kerfuzz::BattlePass
