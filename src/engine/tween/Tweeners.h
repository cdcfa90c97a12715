#pragma once
// The tweens of one value: linear values (numbers, vectors, colours), rotations and punches.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenCore.h"

namespace Engine::detail {

/// Interpolates start -> end (extrapolating for overshooting eases and incremental loops).
template <class T>
class ValueTweener final : public Tweener {
public:
    ValueTweener(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    /// Values set are clamped to [lo, hi] (fill amounts).
    void SetClamp(T lo, T hi) {
        clamp_ = true;
        lo_ = lo;
        hi_ = hi;
    }

protected:
    void Startup() override { start_ = get_(); }
    void Apply(float eased, int increment) override {
        T v = start_ + (end_ - start_) * (eased + static_cast<float>(increment));
        if (clamp_) v = glm::clamp(v, lo_, hi_);
        set_(v);
    }
    void Release() override {
        Tweener::Release();
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{}, end_{};
    bool clamp_ = false;
    T lo_{}, hi_{};
};

class RotateTweener final : public Tweener {
public:
    RotateTweener(std::function<glm::quat()> get, std::function<void(glm::quat)> set, glm::vec3 endEuler,
                  RotateMode mode)
        : get_(std::move(get)), set_(std::move(set)), endEuler_(endEuler), mode_(mode) {}

protected:
    void Startup() override;
    void Apply(float eased, int increment) override;
    void Release() override;

private:
    std::function<glm::quat()> get_;
    std::function<void(glm::quat)> set_;
    glm::vec3 endEuler_;
    RotateMode mode_;
    glm::quat start_{1, 0, 0, 0}, end_{1, 0, 0, 0};
    glm::vec3 startEuler_{0.0f};
};

/// Swings around the start value through alternating, shrinking peaks and settles back on it.
class PunchTweener final : public Tweener {
public:
    PunchTweener(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 punch, int vibrato,
                 float elasticity)
        : get_(std::move(get)), set_(std::move(set)), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}

    /// Offset from the start value at progress `t` (0..1) of a punch split into `segments` swings.
    static glm::vec3 Offset(glm::vec3 punch, int segments, float elasticity, float t);
    /// Swings of a punch of this length and vibrato (at least 2: out and back).
    static int Segments(float duration, int vibrato);

protected:
    void Startup() override { start_ = get_(); }
    void Apply(float eased, int increment) override;
    void Release() override;

private:
    std::function<glm::vec3()> get_;
    std::function<void(glm::vec3)> set_;
    glm::vec3 punch_;
    int vibrato_;
    float elasticity_;
    glm::vec3 start_{0.0f};
};

}  // namespace Engine::detail
