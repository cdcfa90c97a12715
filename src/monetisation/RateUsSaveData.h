#pragma once
// The rate-us prompt's answers (local document).
#include <tuple>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

class RateUsSaveData : public BaseSaveData<RateUsSaveData> {
public:
    /// The player accepted and was sent to the store; the prompt never returns.
    bool IsRateUsAccept = false;
    /// The last decline or close; the earliest date until then.
    Engine::DateTime DateShow;

    static constexpr auto SaveFields() {
        return std::tuple{Field("IsRateUsAccept", &RateUsSaveData::IsRateUsAccept),
                          Field("DateShow", &RateUsSaveData::DateShow)};
    }
};

}  // namespace Kerfuzz::Save
