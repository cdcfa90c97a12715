#pragma once
// The battle pass's seasons, levels and prizes (filled in with the battle pass).
#include <nlohmann/json.hpp>

namespace Kerfuzz::BattlePass {

struct BattlePassConfig {};

inline void from_json(const nlohmann::json&, BattlePassConfig&) {}

}  // namespace Kerfuzz::BattlePass
