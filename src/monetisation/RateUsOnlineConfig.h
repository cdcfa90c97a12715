#pragma once
// The rate-us settings of the "RateUs" sheet.
#include "monetisation/BaseCsvData.h"

namespace Kerfuzz::RateUs {

struct RateUsOnlineConfig : BaseCsvData {
    int32_t CountLevel = 0;  ///< "Count_Level": won levels before the prompt
    float Cooldown = 0;      ///< "Cooldown": seconds after a declined prompt before wins count again

    RateUsOnlineConfig() = default;
    explicit RateUsOnlineConfig(const Csv::CsvRecord& record) { Fill(*this, record); }

    static auto CsvFields() {
        return std::tuple{
            MakeField<RateUsOnlineConfig, int32_t>("Count_Level", "CountLevel", &RateUsOnlineConfig::CountLevel,
                                                    [](int32_t v) { return v >= 0; }),
            MakeField<RateUsOnlineConfig, float>("Cooldown", "Cooldown", &RateUsOnlineConfig::Cooldown,
                                                  [](float v) { return v >= 0; }),
        };
    }
};

}  // namespace Kerfuzz::RateUs
