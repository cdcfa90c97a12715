// A scene document as the scene manager reads it: parsed, built, brought to life, stepped, unloaded.
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Loop.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Json.h"
#include "FuzzTarget.h"

KERFUZZ_FUZZ_TARGET(SceneData) {
    nlohmann::json document;
    if (!Engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), document, "fuzz scene")) return;
    Engine::ResetRuntime();
    Engine::SceneManager::RegisterSceneData("Fuzz", document);
    if (Engine::SceneManager::LoadScene("Fuzz")) {
        Engine::Loop::RunFrames(2, 1.0f / 60);
        Engine::SceneManager::UnloadSceneAsync("Fuzz");
        Engine::Loop::RunFrames(2, 1.0f / 60);
    }
    Engine::ResetRuntime();
}
