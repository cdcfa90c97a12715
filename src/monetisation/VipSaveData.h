#pragma once
// When the last VIP daily gift was claimed, kept as text in a fixed pattern.
#include <optional>
#include <string>
#include <tuple>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class VipSaveData : public BaseSaveData<VipSaveData> {
public:
    static constexpr const char* D_T_FORMAT = "yyyy-MM-ddTHH:mm:ss";

    /// The stored moment; the earliest date when none is stored or the text doesn't match the pattern.
    Engine::DateTime LastRewardDay() const {
        Engine::DateTime day;
        if (_last_reward_day_string) Engine::DateTime::TryParseExact(*_last_reward_day_string, D_T_FORMAT, day);
        return day;
    }
    void SetLastRewardDay(const Engine::DateTime& day) { _last_reward_day_string = day.Format(D_T_FORMAT); }

    static constexpr auto SaveFields() {
        return std::tuple{Field("_last_reward_day_string", &VipSaveData::_last_reward_day_string)};
    }

private:
    std::optional<std::string> _last_reward_day_string;
};

}  // namespace Kerfuzz::Save
