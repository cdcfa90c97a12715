#pragma once
// One seeded generator for the whole game, so a headless run with the same --seed repeats.
#include <cstdint>
#include <random>

namespace Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    /// Integers: min included, max excluded; min when max <= min.
    static int Range(int min, int max);
    /// Floats: both ends included.
    static float Range(float min, float max);
    /// A float in [0, 1].
    static float Value();
    static std::mt19937_64& Generator();
};

}  // namespace Engine
