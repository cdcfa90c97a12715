/*
 * Derives the current time from a stored reference by adding the uptime that has passed since, and
 * fails when either can't be used.
 */
#include "progression/TimeSystemUnasleep.h"

#include <time.h>

namespace Kerfuzz::TimeUtils {

double TimeSystemUnasleep::ReadBootClock() {
    // CLOCK_BOOTTIME also counts the time the device spends suspended, which CLOCK_MONOTONIC on
    // Linux leaves out.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double TimeSystemUnasleep::GetTimeUnasleep() { return _reader ? _reader() : -1; }

void TimeSystemUnasleep::TryUpdateDateTime() {
    const double uptime = GetTimeUnasleep();
    // An uptime below the reference's means the boot clock has restarted, so the difference
    // wouldn't be elapsed time.
    if (uptime <= 0 || !_reference || _reference->DateTime == Engine::DateTime::MinValue() || _reference->Unasleep < 0 ||
        uptime < _reference->Unasleep) {
        Fail();
        return;
    }
    Succeed(_reference->DateTime.AddSeconds(uptime - _reference->Unasleep));
}

}  // namespace Kerfuzz::TimeUtils
