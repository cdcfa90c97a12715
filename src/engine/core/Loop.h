#pragma once
// The frame loop. One frame, in this order:
//   input -> fixed steps (FixedUpdate, physics-step callbacks, simulation with its trigger and contact
//   callbacks) -> Update (Start first, components, per-frame callbacks, service ticks, routines)
//   -> LateUpdate (components, late callbacks) -> tweens -> end of frame (end-of-frame routines,
//   destroy queue, scene loads and unloads completing) -> render.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Loop {
public:
    using Hook = std::function<void()>;
    struct Hooks {
        std::vector<Hook> input;
        std::vector<Hook> physicsStep;  // simulate one fixed step and deliver its callbacks
        std::vector<Hook> tick;         // services
        std::vector<Hook> tweens;
        std::vector<Hook> render;
    };
    static Hooks& hooks();

    /// Runs one frame that lasted `unscaledDt` seconds.
    static void RunFrame(float unscaledDt);
    /// Runs frames of `dt` until `condition` holds or `maxFrames` ran; returns whether it held (tests).
    static bool RunUntil(const std::function<bool()>& condition, int maxFrames, float dt = 1.0f / 60.0f);
    static void RunFrames(int count, float dt = 1.0f / 60.0f);

    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// Longest game time one frame may advance the fixed steps (avoids a spiral after a stall).
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    /// Forgets hooks and the fixed-step remainder (tests).
    static void Reset();

private:
    static inline int targetFrameRate_ = -1;
    static inline double fixedAccumulator_ = 0;
};

}  // namespace Engine
