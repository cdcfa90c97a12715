#pragma once
// The time derived from the device's time since boot and the reference stored at the last online
// time: reference + (uptime now - uptime then). Fails after a reboot or without a reference.
#include <functional>
#include <optional>
#include <string>

#include "progression/BaseGetDateTime.h"
#include "progression/DateTimeSaveData.h"

namespace Kerfuzz::TimeUtils {

class TimeSystemUnasleep : public BaseGetDateTime, public IUnasleep {
public:
    /// Seconds since boot, or -1 when unknown.
    using UptimeReader = std::function<double()>;

    /// Reads the system's boot clock.
    TimeSystemUnasleep() : _reader(ReadBootClock) {}
    explicit TimeSystemUnasleep(UptimeReader reader) : _reader(std::move(reader)) {}

    void TryUpdateDateTime() override;
    std::string Name() const override { return "TimeSystemUnasleep"; }

    double GetTimeUnasleep() override;
    void SetDateTimeUnasleepData(const Save::DateTimeUnasleepData& record) override { _reference = record; }

    /// Seconds since boot, sleep included (CLOCK_BOOTTIME); -1 when the clock can't be read.
    static double ReadBootClock();

private:
    UptimeReader _reader;
    std::optional<Save::DateTimeUnasleepData> _reference;
};

}  // namespace Kerfuzz::TimeUtils
