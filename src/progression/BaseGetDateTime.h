#pragma once
// A source of the trusted time. TryUpdateDateTime looks for the time and then calls exactly one of
// the two callbacks, at once or on a later frame.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/DateTime.h"

namespace Kerfuzz::Save {
struct DateTimeUnasleepData;
}

namespace Kerfuzz::TimeUtils {

/// Years a trusted time may fall in. Anything else is a broken answer or a damaged reference: taken
/// as the time it would also overflow the clock as it runs on.
inline constexpr int32_t MIN_TRUSTED_YEAR = 2000;
inline constexpr int32_t MAX_TRUSTED_YEAR = 2200;
inline bool IsSaneTrustedTime(const Engine::DateTime& time) {
    return time.Year() >= MIN_TRUSTED_YEAR && time.Year() <= MAX_TRUSTED_YEAR;
}

class BaseGetDateTime {
public:
    using Callback = std::function<void(BaseGetDateTime& source)>;

    virtual ~BaseGetDateTime() = default;

    /// The time the source found (UTC).
    Engine::DateTime DateTime;
    Callback OnSuccessTimeUpdate;
    Callback OnFailTimeUpdate;

    virtual void TryUpdateDateTime() = 0;
    /// Whether the source's time may be stored as the reference for later offline starts.
    virtual bool IsAuthentically() const { return false; }
    /// Drops a search in progress; none of its callbacks will come.
    virtual void Cancel() {}
    /// The class name, the key of the source's stored reference.
    virtual std::string Name() const = 0;

protected:
    void Succeed(const Engine::DateTime& time) {
        DateTime = time;
        if (OnSuccessTimeUpdate) OnSuccessTimeUpdate(*this);
    }
    void Fail() {
        if (OnFailTimeUpdate) OnFailTimeUpdate(*this);
    }
};

/// A source that derives the time from the device's time since boot and a stored reference.
class IUnasleep {
public:
    virtual ~IUnasleep() = default;
    /// Seconds since the device booted (sleep included); -1 when unknown.
    virtual double GetTimeUnasleep() = 0;
    virtual void SetDateTimeUnasleepData(const Save::DateTimeUnasleepData& record) = 0;
};

}  // namespace Kerfuzz::TimeUtils
