/*
 * Keeps the SDK's state in one process-wide State, whose address also serves as the owner of the
 * start-up routine, so Reset can stop what Init started.
 */
#include "engine/platform/SocialSdk.h"

#include "engine/platform/AnalyticsSink.h"
#include "engine/routines/Routines.h"

namespace Engine::Platform {
namespace {
struct State {
    bool initialized = false;
    int activations = 0;
    std::function<void(bool)> onHideUnity;
};
State& S() {
    static State s;
    return s;
}

Routine CompleteNextFrame(std::function<void()> onInitComplete) {
    co_await NextFrame();
    // Set before the callback, so code run from it already sees the SDK as initialised.
    S().initialized = true;
    if (onInitComplete) onInitComplete();
}
}  // namespace

bool SocialSdk::IsInitialized() { return S().initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    S().onHideUnity = std::move(onHideUnity);
    Routines::Start(&S(), CompleteNextFrame(std::move(onInitComplete)), "SocialSdk");
}

void SocialSdk::ActivateApp() { ++S().activations; }
int SocialSdk::Activations() { return S().activations; }

void SocialSdk::LogAppEvent(const std::string& name, const nlohmann::ordered_json& parameters) {
    AnalyticsSink::Report("social", name, parameters, false);
}

void SocialSdk::Reset() {
    // Stopped first; a completion still waiting would otherwise mark the fresh state as
    // initialised.
    Routines::StopAll(&S());
    S() = State{};
}

}  // namespace Engine::Platform
