/*
 * Draws numbers from whichever generator is current: the main one, or a named stream while a
 * StreamScope lives. All state sits in function-local statics shared by the whole program, with no
 * locking.
 */
#include "engine/core/Random.h"

#include <functional>
#include <map>
#include <string>

namespace Engine {

namespace {
constexpr uint64_t kDefaultSeed = 0x6b65726675ull;
uint64_t& Seed() {
    static uint64_t seed = kDefaultSeed;
    return seed;
}
std::mt19937_64& Main() {
    static std::mt19937_64 gen{kDefaultSeed};
    return gen;
}
std::mt19937_64*& Current() {
    static std::mt19937_64* current = nullptr;
    return current;
}
std::map<std::string, std::mt19937_64, std::less<>>& Streams() {
    static std::map<std::string, std::mt19937_64, std::less<>> streams;
    return streams;
}
}  // namespace

std::mt19937_64& Random::Generator() { return Current() ? *Current() : Main(); }

// Call it with no StreamScope alive: clearing the map destroys the generators that Current() may
// point to.
void Random::InitState(uint64_t seed) {
    Seed() = seed;
    Main().seed(seed);
    Streams().clear();
}

Random::StreamScope::StreamScope(std::string_view name) : previous_(Current()) {
    auto& streams = Streams();
    auto it = streams.find(name);
    // A stream is seeded on first use only; a later scope of the same name continues its sequence.
    // Map nodes don't move, so the pointer taken below survives later insertions.
    if (it == streams.end())
        it = streams.emplace(std::string(name), std::mt19937_64(Seed() ^ std::hash<std::string_view>{}(name))).first;
    Current() = &it->second;
}

Random::StreamScope::~StreamScope() { Current() = previous_; }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // This distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 24 bits of mantissa mapped onto [0, 1] inclusive, so both ends can come up.
    const uint64_t bits = Generator()() >> 40;
    const float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace Engine
