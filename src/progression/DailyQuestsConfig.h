#pragma once
// The daily quest list (filled in with the quests).
#include <nlohmann/json.hpp>

namespace Kerfuzz::DailyQuests {

struct DailyQuestsConfig {};

inline void from_json(const nlohmann::json&, DailyQuestsConfig&) {}

}  // namespace Kerfuzz::DailyQuests
