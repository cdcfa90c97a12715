/*
 * Loads the quest catalogue from JSON and finds quests in it by id. Reading the config reads its
 * quests through the DailyQuest overload, then corrects an unusable period.
 */
#include "progression/DailyQuestsConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/JsonFields.h"

namespace Kerfuzz::DailyQuests {

// The pointer leads into the config's own list, so it holds only while that list is unchanged.
const DailyQuest* DailyQuestsConfig::GetDailyQuestInfo(const std::string& id) const {
    for (const auto& q : DailyQuests)
        if (q.Id == id) return &q;
    return nullptr;
}

void from_json(const nlohmann::json& j, DailyQuest& q) {
    Engine::JsonReadField(j, "Id", q.Id);
    Engine::JsonReadField(j, "TypeDailyQuest", q.TypeDailyQuest);
    Engine::JsonReadField(j, "CountAction", q.CountAction);
    Engine::JsonReadField(j, "IdLevel", q.IdLevel);
    Engine::JsonReadField(j, "Rewards", q.Rewards);
}

void from_json(const nlohmann::json& j, DailyQuestsConfig& c) {
    Engine::JsonReadField(j, "DailyQuests", c.DailyQuests);
    Engine::JsonReadField(j, "CountDailyQuests", c.CountDailyQuests);
    Engine::JsonReadField(j, "TimeUpdate", c.TimeUpdate);
    // A period of no length would redraw the quests every frame.
    if (!(c.TimeUpdate > 0.0f)) {
        // Logged before the replacement, so the message shows the rejected value. The negated test
        // also catches NaN, which a plain "<= 0" would let through.
        Engine::Log::Error("DailyQuestsConfig: TimeUpdate {0} must be above 0!!! {1} is used", c.TimeUpdate,
                           DailyQuestsConfig::DEFAULT_TIME_UPDATE);
        c.TimeUpdate = DailyQuestsConfig::DEFAULT_TIME_UPDATE;
    }
}

}  // namespace Kerfuzz::DailyQuests
