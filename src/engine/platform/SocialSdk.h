#pragma once
// Stand-in for the social SDK: initialisation completes on the next frame; app events become lines
// of social.jsonl in the data dir.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace Engine::Platform {

class SocialSdk {
public:
    static bool IsInitialized();
    /// Starts initialising; `onInitComplete` runs on the next frame. `onHideUnity(isGameShown)` is
    /// called when the SDK's own screens cover or uncover the game (this stand-in has none).
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity);
    static void ActivateApp();
    static int Activations();
    static void LogAppEvent(const std::string& name, const nlohmann::ordered_json& parameters);
    /// Not initialised again (tests).
    static void Reset();
};

}  // namespace Engine::Platform
