#pragma once
// Easing curves: progress t in [0, 1] -> eased progress (may leave [0, 1] for back and elastic curves).
// The numbering is the one scene data stores (0 = the tween's default).
#include <cstdint>
#include <optional>

namespace Engine {

enum class Ease : int32_t {
    Unset = 0,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

/// Ease of a tween that was given none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// Overshoot of the back curves when none is given.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Eased progress. `overshootOrAmplitude`: overshoot of the back curves, amplitude (>= 1) of the elastic
/// ones; `period`: period of the elastic curves (0.3 when unset or not positive). Unknown values act as Linear.
float Evaluate(Ease ease, float t, std::optional<float> overshootOrAmplitude = std::nullopt,
               std::optional<float> period = std::nullopt);

}  // namespace Engine
