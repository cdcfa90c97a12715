#pragma once
// Offline ad settings; the online "Ad" sheet may overwrite them in memory at start-up.
#include <nlohmann/json.hpp>

#include "engine/io/JsonFields.h"

namespace Kerfuzz::Ad {

struct AdConfig {
    int CountSoftRewardAd = 500;           ///< soft money paid by the rewarded-ad gift
    float TimeUpdateSoftReward = 86400.0f;  ///< gift refill period, seconds after midnight UTC of the refill day
    float Cooldown = 30.0f;                ///< seconds from the end of one ad to the next interstitial
};

inline void from_json(const nlohmann::json& j, AdConfig& c) {
    Engine::JsonReadField(j, "CountSoftRewardAd", c.CountSoftRewardAd);
    Engine::JsonReadField(j, "TimeUpdateSoftReward", c.TimeUpdateSoftReward);
    Engine::JsonReadField(j, "Cooldown", c.Cooldown);
}

}  // namespace Kerfuzz::Ad
