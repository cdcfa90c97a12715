#pragma once
// The daily quests that can be drawn, how many are drawn per period, and the period's length.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/Reward.h"

namespace Kerfuzz::DailyQuests {

/// The kind of action a quest counts.
enum class TypeDailyQuest : int32_t {
    None = 0,
    WinSession = 1,
    WinRound = 2,
    WinSpecific = 3,
    WatchAd = 4,
    PlaySession = 5,
    UseEmotion = 6,
    NewSkin = 7,
    ReviveYourself = 8,
};

struct DailyQuest {
    std::string Id;
    DailyQuests::TypeDailyQuest TypeDailyQuest = DailyQuests::TypeDailyQuest::None;
    /// Actions needed.
    int32_t CountAction = 0;
    /// The level a WinSpecific quest counts.
    std::string IdLevel;
    Level::SeveralRewards Rewards;
};

class DailyQuestsConfig {
public:
    static constexpr float DEFAULT_TIME_UPDATE = 28800.0f;

    std::vector<DailyQuest> DailyQuests;
    int32_t CountDailyQuests = 0;
    /// Length of a period, seconds.
    float TimeUpdate = DEFAULT_TIME_UPDATE;

    /// The first quest with that id, or null.
    const DailyQuest* GetDailyQuestInfo(const std::string& id) const;
};

void from_json(const nlohmann::json& j, DailyQuest& q);
void from_json(const nlohmann::json& j, DailyQuestsConfig& c);

}  // namespace Kerfuzz::DailyQuests
