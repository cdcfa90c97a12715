/*
 * Advances the shared clock: BeginFrame adds one frame to scaled and unscaled time, and fixed
 * steps, bracketed by BeginFixedStep and EndFixedStep, advance their own time. Real elapsed time
 * comes from a steady clock instead.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace Engine {
namespace {
const auto kStart = std::chrono::steady_clock::now();
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - kStart).count();
}

void Time::BeginFrame(float unscaledDt) {
    s_.unscaledDeltaTime = unscaledDt;
    s_.unscaledTime += unscaledDt;
    s_.deltaTime = unscaledDt * s_.timeScale;
    s_.time += s_.deltaTime;
    ++s_.frameCount;
}

void Time::BeginFixedStep() {
    s_.inFixed = true;
    s_.fixedTime += s_.fixedDeltaTime;
}

void Time::EndFixedStep() { s_.inFixed = false; }

void Time::Reset() { s_ = State{}; }

}  // namespace Engine
