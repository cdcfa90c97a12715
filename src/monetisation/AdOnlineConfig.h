#pragma once
// The ad settings of the "Ad" sheet.
#include "monetisation/BaseCsvData.h"

namespace Kerfuzz::Ad {

struct AdOnlineConfig : BaseCsvData {
    float Cooldown = 0;              ///< "Cooldown": interstitial cool-down, seconds
    float TimeUpdateSoftReward = 0;  ///< "Reward_Soft_Cooldown": gift refill period after midnight UTC, seconds
    int32_t CountSoftRewardAd = 0;   ///< "Reward_Soft_Count": soft money of the gift

    AdOnlineConfig() = default;
    explicit AdOnlineConfig(const Csv::CsvRecord& record) { Fill(*this, record); }

    static auto CsvFields() {
        // A negative cool-down or gift, or a refill period of zero, would break the ad rules.
        return std::tuple{
            MakeField<AdOnlineConfig, float>("Cooldown", "Cooldown", &AdOnlineConfig::Cooldown,
                                              [](float v) { return v >= 0; }),
            MakeField<AdOnlineConfig, float>("Reward_Soft_Cooldown", "TimeUpdateSoftReward",
                                              &AdOnlineConfig::TimeUpdateSoftReward, [](float v) { return v > 0; }),
            MakeField<AdOnlineConfig, int32_t>("Reward_Soft_Count", "CountSoftRewardAd",
                                                &AdOnlineConfig::CountSoftRewardAd, [](int32_t v) { return v >= 0; }),
        };
    }
};

}  // namespace Kerfuzz::Ad
