#include "engine/core/TimeSpan.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace Engine {

TimeSpan TimeSpan::FromUnits(double value, int64_t ticksPerUnit) {
    const double ticks = std::round(value * static_cast<double>(ticksPerUnit));
    // 2^63 is exactly representable; anything at or beyond it would overflow the cast.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(ticks) || ticks >= limit || ticks < -limit) {
        Log::Error("TimeSpan value {0} is out of range", value);
        return Zero();
    }
    return TimeSpan(static_cast<int64_t>(ticks));
}

}  // namespace Engine
