/*
 * Maps a progress t from 0 to 1 onto an eased value that starts near 0 and ends near 1, and may
 * swing outside that range on the way. Evaluate fills in the optional parameters and picks the
 * formula; the bounce and elastic families share the two helpers above it. No state is kept.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness that meet at 1. As d * d equals n, the first reaches 1 at t =
// 1/d. The later ones dip to 0.75, 0.9375 and 0.984375. For t = 0.5 the second applies: t becomes
// about -0.045 and the result is 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude below 1 can't reach the end value, so it is raised to 1 (the curve then starts on the axis).
float Elastic(float t, float amplitude, float period, bool out) {
    // The decaying sine doesn't land exactly on both ends, so they are pinned.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float a = amplitude < 1 ? 1 : amplitude;
    // Shifts the sine so that a times it is -1 at the start, which makes the out curve begin at 0.
    // With a = 1 and period 0.3 the shift is 0.075.
    const float s = a <= 1 ? period / 4 : period / (2 * kPi) * std::asin(1 / a);
    if (out) return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period));
}

}  // namespace

float Evaluate(Ease ease, float t, std::optional<float> overshootOrAmplitude, std::optional<float> period) {
    if (ease == Ease::Unset) ease = kDefaultEase;
    // One optional serves both families: overshoot for Back, amplitude for Elastic, each with its
    // own default.
    const float s = overshootOrAmplitude.value_or(kDefaultOvershoot);
    const float amp = overshootOrAmplitude.value_or(1.0f);
    // The period is a divisor in Elastic, so zero and negative values fall back to 0.3 too.
    const float p = period && *period > 0 ? *period : 0.3f;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // The halves meet at 0.5. For t = 0.75, -2t + 2 is 0.5, its square halved is 0.125, and
        // the result is 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        // The formula alone would give 2^-10, about 0.001, at t = 0.
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        // t must not exceed 1, or the square root gives NaN.
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InElastic: return Elastic(t, amp, p, false);
        case Ease::OutElastic: return Elastic(t, amp, p, true);
        case Ease::InOutElastic:
            return t < 0.5f ? Elastic(2 * t, amp, p, false) / 2 : 0.5f + Elastic(2 * t - 1, amp, p, true) / 2;
        // Negative while t is below s / (s + 1): with s = 1, t = 0.25 gives -0.03125. With s = 0
        // it is plain t cubed.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            const float s2 = s * 1.525f;
            const float u = 2 * t;
            // At u = 1 both branches give 0.5 whatever s2 is, so the curve has no jump.
            if (u < 1) return u * u * ((s2 + 1) * u - s2) / 2;
            const float v = u - 2;
            return (v * v * ((s2 + 1) * v + s2) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half replays the bounce at double speed and half height; the first runs it
        // backwards. t = 0.25 gives (1 - 0.765625) / 2, about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the listed cases, which is then treated as linear.
    return t;
}

}  // namespace Engine
