#include "engine/core/Random.h"

namespace Engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 gen{0x6b65726675ull};
    return gen;
}

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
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
