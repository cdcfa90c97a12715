#pragma once
// Whether ads are on, and the state of the rewarded-ad soft-money gift.
#include <optional>
#include <tuple>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

struct SoftRewardAd {
    /// The current gift was taken (or is not yet available).
    bool IsReceived = true;
    /// When the gift refills.
    Engine::DateTime DataUpdate;

    static constexpr auto SaveFields() {
        return std::tuple{Field("IsReceived", &SoftRewardAd::IsReceived), Field("DataUpdate", &SoftRewardAd::DataUpdate)};
    }
};

class AdSaveData : public BaseSaveData<AdSaveData> {
public:
    /// False for good once the player bought the removal of ads.
    bool AdOn = true;
    /// Absent until the gift is first set up.
    std::optional<Save::SoftRewardAd> SoftRewardAd;

    static constexpr auto SaveFields() {
        return std::tuple{Field("AdOn", &AdSaveData::AdOn), Field("SoftRewardAd", &AdSaveData::SoftRewardAd)};
    }
};

}  // namespace Kerfuzz::Save
