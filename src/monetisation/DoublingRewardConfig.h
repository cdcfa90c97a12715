#pragma once
// Settings of the doubled session reward (filled in with the feature).
#include <nlohmann/json.hpp>

namespace Kerfuzz::DoublingReward {

struct DoublingRewardConfig {};

inline void from_json(const nlohmann::json&, DoublingRewardConfig&) {}

}  // namespace Kerfuzz::DoublingReward
