#pragma once
// One seeded generator for the whole game, so a headless run with the same --seed repeats.
#include <cstdint>
#include <random>
#include <string_view>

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
    /// The generator draws come from now: the run's own, or a scope's stream.
    static std::mt19937_64& Generator();

    /// Draws inside a scope come from a stream of their own, seeded from the run's seed and the name.
    /// Work that happens at moments the wall clock decides (the shop's offer once the trusted time
    /// arrives) then leaves the gameplay's sequence untouched, so a seeded headless run repeats.
    class StreamScope {
    public:
        explicit StreamScope(std::string_view name);
        ~StreamScope();
        StreamScope(const StreamScope&) = delete;
        StreamScope& operator=(const StreamScope&) = delete;

    private:
        std::mt19937_64* previous_;
    };
};

}  // namespace Engine
