/*
 * Wraps the engine's random ranges with a check for reversed bounds and builds a weighted draw on
 * top of them.
 */
#include "core/RandUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kerfuzz::Utils {

int RandUtils::Range(int min, int max) {
    if (max < min) {
        Engine::Log::Error("RandUtils: min more max!!!");
        return min;
    }
    return Engine::Random::Range(min, max);
}

float RandUtils::Range(float min, float max) {
    if (min > max) {
        Engine::Log::Error("RandUtils: min more max!!!");
        return min;
    }
    return Engine::Random::Range(min, max);
}

float RandUtils::SumValues(const std::vector<float>& values, int lastIndex) {
    float sum = 0;
    for (int i = 0; i <= lastIndex && i < static_cast<int>(values.size()); ++i) sum += values[static_cast<size_t>(i)];
    return sum;
}

// Finds the first index whose running sum reaches r. With weights {1, 2, 1} the sums are 1, 3 and
// 4, so r = 2.5 gives index 1. Weights should not be negative, since the search needs rising sums,
// and count must be at least 1. Surplus weights fall to the last value.
int RandUtils::WeightedIndex(const std::vector<float>& weights, int count) {
    float total = 0;
    for (float w : weights) total += w;
    if (std::abs(total) <= std::numeric_limits<float>::epsilon()) {
        // No weights to go by: a uniform draw over every value.
        return Range(0, count);
    }
    const float r = Range(0.0f, total);
    int lo = 0;
    int hi = static_cast<int>(weights.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const float s = SumValues(weights, mid);
        if (s < r) ++lo;
        else if (s > r) --hi;
        else return std::min(mid, count - 1);
    }
    return std::clamp(lo, 0, count - 1);
}

}  // namespace Kerfuzz::Utils
