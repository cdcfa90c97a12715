/*
 * Turns eased progress into rotations and punch offsets. Startup reads the start value through the
 * getter; every Apply then computes from that captured start, not from the value currently shown,
 * and passes the result to the setter, so frames don't accumulate error.
 */
#include "engine/tween/Tweeners.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Transform.h"

namespace Engine::detail {

void RotateTweener::Startup() {
    start_ = get_();
    end_ = Euler(endEuler_);
    startEuler_ = ToEuler(start_);
}

void RotateTweener::Apply(float eased, int increment) {
    // Incremental loops push f past 1: halfway through the third loop it is 0.5 + 2 = 2.5, so the
    // rotation carries on.
    const float f = eased + static_cast<float>(increment);
    glm::quat q;
    switch (mode_) {
        case RotateMode::Fast: q = glm::slerp(start_, end_, f); break;  // glm takes the short way round
        case RotateMode::FastBeyond360: q = Euler(startEuler_ + (endEuler_ - startEuler_) * f); break;
        case RotateMode::WorldAxisAdd: q = Euler(endEuler_ * f) * start_; break;
        case RotateMode::LocalAxisAdd: q = start_ * Euler(endEuler_ * f); break;
        default: q = end_; break;
    }
    set_(glm::normalize(q));
}

// The getter and setter may capture handles, so they are dropped along with the base's callbacks.
void RotateTweener::Release() {
    Tweener::Release();
    get_ = nullptr;
    set_ = nullptr;
}

int PunchTweener::Segments(float duration, int vibrato) {
    return std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
}

glm::vec3 PunchTweener::Offset(glm::vec3 punch, int segments, float elasticity, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const int k = std::max(2, segments);
    // Peak i of k: full strength first, shrinking linearly; backswings scaled by elasticity; the last point is rest.
    auto peak = [&](int i) -> glm::vec3 {
        // With k = 4 and elasticity 1 the strengths at 0..4 are 0, 1, -2/3, 1/3, 0.
        if (i <= 0 || i >= k) return glm::vec3(0.0f);
        const float strength = static_cast<float>(k - i) / static_cast<float>(k - 1);
        const float sign = i % 2 == 1 ? 1.0f : -std::clamp(elasticity, 0.0f, 1.0f);
        return punch * strength * sign;
    };
    const float x = t * static_cast<float>(k);
    // At t = 1, x equals k; the min keeps the last segment with u = 1, which lands exactly on
    // rest.
    const int seg = std::min(k - 1, static_cast<int>(x));
    const float u = x - static_cast<float>(seg);
    const float s = (1 - std::cos(u * std::numbers::pi_v<float>)) / 2;  // smooth in and out of every peak
    return glm::mix(peak(seg), peak(seg + 1), s);
}

void PunchTweener::Apply(float eased, int) {
    set_(start_ + Offset(punch_, Segments(duration, vibrato_), elasticity_, eased));
}

void PunchTweener::Release() {
    Tweener::Release();
    get_ = nullptr;
    set_ = nullptr;
}

}  // namespace Engine::detail
