#pragma once
// Durations as text in the player's language.
#include <string>

namespace Kerfuzz::Utils {

class TimeUtils {
public:
    /// Under an hour "FormatTimeMS" (minutes, seconds), under a day "FormatTimeHM" (hours,
    /// minutes), else "FormatTimeDH" (days, hours); each number truncated towards zero.
    static std::string FormatTime(float seconds);
};

}  // namespace Kerfuzz::Utils
