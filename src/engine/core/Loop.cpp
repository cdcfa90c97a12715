/*
 * Advances the engine by whole frames: RunFrame updates the clock, spends accumulated game time in
 * fixed steps, then runs the per-frame phases; RunUntil and RunFrames just repeat it. The hook
 * lists and the fixed-step remainder are static, so they carry over between frames until Reset.
 */
#include "engine/core/Loop.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"

namespace Engine {

Loop::Hooks& Loop::hooks() {
    static Hooks h;
    return h;
}

static void RunHooks(const std::vector<Loop::Hook>& hooks) {
    for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

void Loop::RunFrame(float unscaledDt) {
    auto& h = hooks();
    World& world = World::Get();
    Time::BeginFrame(unscaledDt);
    RunHooks(h.input);

    fixedAccumulator_ += std::min(Time::deltaTime(), kMaximumDeltaTime);
    const double step = Time::fixedDeltaTime();
    // The 1e-9 forgives rounding, so a remainder a hair under one step still counts. With a step
    // of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over. A step of zero or less
    // skips the loop, which would otherwise never end.
    while (step > 0 && fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        Time::BeginFixedStep();
        world.RunFixedUpdate();
        UpdateDispatcher::Dispatch(UpdatePhase::FixedUpdate);
        RunHooks(h.physicsStep);
        Time::EndFixedStep();
    }

    world.RunUpdate();
    UpdateDispatcher::Dispatch(UpdatePhase::Update);
    RunHooks(h.tick);
    Routines::Step();

    world.RunLateUpdate();
    UpdateDispatcher::Dispatch(UpdatePhase::LateUpdate);
    RunHooks(h.tweens);

    Routines::StepEndOfFrame();
    world.ProcessDestroyQueue();
    SceneManager::ProcessPending();

    RunHooks(h.render);
}

bool Loop::RunUntil(const std::function<bool()>& condition, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        RunFrame(dt);
    }
    // Tested once more so that a condition met by the last frame still counts.
    return condition();
}

void Loop::RunFrames(int count, float dt) {
    for (int i = 0; i < count; ++i) RunFrame(dt);
}

void Loop::Reset() {
    hooks() = Hooks{};
    fixedAccumulator_ = 0;
}

}  // namespace Engine
