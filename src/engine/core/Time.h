#pragma once
// Game clock: scaled game time, unscaled time, frame time and count. Advanced by the frame loop.
#include <cstdint>

namespace Engine {

namespace detail {
struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    int64_t frameCount = 0;
    bool inFixed = false;
};
}  // namespace detail

class Time {
public:
    /// Scaled game seconds since start; stops while timeScale is 0.
    static float time() { return static_cast<float>(s_.time); }
    static double timeAsDouble() { return s_.time; }
    /// Scaled seconds of this frame (the fixed step inside FixedUpdate, like every engine does).
    static float deltaTime() { return s_.inFixed ? fixedDeltaTime() * s_.timeScale : s_.deltaTime; }
    static float unscaledTime() { return static_cast<float>(s_.unscaledTime); }
    static double unscaledTimeAsDouble() { return s_.unscaledTime; }
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    /// Seconds since the program started, always real wall time (also headless).
    static float realtimeSinceStartup();
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt) { s_.fixedDeltaTime = dt; }
    static float fixedTime() { return static_cast<float>(s_.fixedTime); }
    static float timeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static int64_t frameCount() { return s_.frameCount; }
    static bool inFixedTimeStep() { return s_.inFixed; }

    /// Frame loop only: start a frame that lasted `unscaledDt` real (or simulated) seconds.
    static void BeginFrame(float unscaledDt);
    static void BeginFixedStep();
    static void EndFixedStep();
    /// Tests: back to zero.
    static void Reset();

private:
    using State = detail::TimeState;
    static inline State s_{};
};

}  // namespace Engine
