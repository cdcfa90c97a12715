/*
 * Splits a duration in seconds into its two leading units and hands them to the localized formats,
 * so 3725 seconds becomes 1 hour and 2 minutes.
 */
#include "progression/TimeUtils.h"

#include <cmath>
#include <limits>

#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Utils {
namespace {

// Truncation towards zero that stays defined for spans beyond the int range.
int Truncate(float value) {
    // Half the int maximum rounds to 2^30 as a float, which an int still holds. The negated
    // comparisons below also catch NaN, which ends at the lower limit.
    constexpr float limit = static_cast<float>(std::numeric_limits<int>::max() / 2);
    if (!(value > -limit)) return -static_cast<int>(limit);
    if (!(value < limit)) return static_cast<int>(limit);
    return static_cast<int>(value);
}

}  // namespace

std::string TimeUtils::FormatTime(float seconds) {
    using Localization::LocalizationWrapper;
    if (seconds < 3600.0f)
        return LocalizationWrapper::FormatTimeMS(Truncate(seconds / 60.0f), Truncate(std::fmod(seconds, 60.0f)));
    if (seconds < 86400.0f)
        return LocalizationWrapper::FormatTimeHM(Truncate(seconds / 3600.0f), Truncate(std::fmod(seconds, 3600.0f) / 60.0f));
    return LocalizationWrapper::FormatTimeDH(Truncate(seconds / 86400.0f), Truncate(std::fmod(seconds, 86400.0f) / 3600.0f));
}

}  // namespace Kerfuzz::Utils
