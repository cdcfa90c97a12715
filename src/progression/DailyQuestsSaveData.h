#pragma once
// The current daily quests and when their period ends.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

struct DailyQuestData {
    /// The configured quest.
    std::string Id;
    /// Actions counted so far.
    int32_t Count = 0;
    /// The reward was collected.
    bool IsGet = false;

    static constexpr auto SaveFields() {
        return std::tuple{Field("Id", &DailyQuestData::Id), Field("Count", &DailyQuestData::Count),
                          Field("IsGet", &DailyQuestData::IsGet)};
    }
};

class DailyQuestsSaveData : public BaseSaveData<DailyQuestsSaveData> {
public:
    /// Absent until the first drawing.
    std::optional<std::vector<DailyQuestData>> DailyQuests;
    /// Trusted UTC time at which the period ends.
    Engine::DateTime DateTimeUpdate;

    static constexpr auto SaveFields() {
        return std::tuple{Field("DailyQuests", &DailyQuestsSaveData::DailyQuests),
                          Field("DateTimeUpdate", &DailyQuestsSaveData::DateTimeUpdate)};
    }
};

}  // namespace Kerfuzz::Save
