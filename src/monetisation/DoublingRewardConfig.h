#pragma once
// Settings of the doubled session reward.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonFields.h"

namespace Kerfuzz::DoublingReward {

struct DoublingRewardConfig {
    /// Multiplier of a free doubling.
    int32_t BaseModifier = 2;
    /// Multipliers offered for an advertisement, one step per CountRefusals refusals.
    std::vector<int32_t> Modifiers;
    /// Refusals per step of Modifiers.
    int32_t CountRefusals = 5;
};

inline void from_json(const nlohmann::json& j, DoublingRewardConfig& c) {
    Engine::JsonReadField(j, "BaseModifier", c.BaseModifier);
    Engine::JsonReadField(j, "Modifiers", c.Modifiers);
    Engine::JsonReadField(j, "CountRefusals", c.CountRefusals);
}

}  // namespace Kerfuzz::DoublingReward
