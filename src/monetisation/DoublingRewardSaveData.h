#pragma once
// Refusals of the doubled session reward and whether the next doubling is free.
#include <cstdint>
#include <tuple>

#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class DoublingRewardSaveData : public BaseSaveData<DoublingRewardSaveData> {
public:
    int32_t CountRefusals = 0;
    /// The next doubling needs no advertisement.
    bool FreeUse = true;

    static constexpr auto SaveFields() {
        return std::tuple{Field("CountRefusals", &DoublingRewardSaveData::CountRefusals),
                          Field("FreeUse", &DoublingRewardSaveData::FreeUse)};
    }
};

}  // namespace Kerfuzz::Save
