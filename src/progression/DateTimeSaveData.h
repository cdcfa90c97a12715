#pragma once
// The last trusted time with the device's uptime at that moment, so a later offline start can
// derive the time from the uptime alone (local document).
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/core/DateTime.h"
#include "progression/BaseSaveData.h"

namespace Kerfuzz::Save {

struct DateTimeUnasleepData {
    /// The trusted UTC time when the record was stored.
    Engine::DateTime DateTime;
    /// The device's seconds since boot at that moment.
    double Unasleep = 0;

    static constexpr auto SaveFields() {
        return std::tuple{Field("DateTime", &DateTimeUnasleepData::DateTime),
                          Field("Unasleep", &DateTimeUnasleepData::Unasleep)};
    }
};

class DateTimeSaveData : public BaseSaveData<DateTimeSaveData> {
public:
    /// By time-source class name; only "TimeSystemUnasleep" is written.
    std::optional<std::map<std::string, DateTimeUnasleepData>> GetDateTimeDatas;

    static constexpr auto SaveFields() {
        return std::tuple{Field("GetDateTimeDatas", &DateTimeSaveData::GetDateTimeDatas)};
    }
};

}  // namespace Kerfuzz::Save
