// Prefab documents as scenes and spawners use them. The input is an object of prefabs by name
// ({"A": {...}, "B": {...}}, so prefabs can contain one another), each instantiated at run time and
// placed in a scene as an instance; anything else is one prefab.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Loop.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Json.h"
#include "FuzzTarget.h"

KERFUZZ_FUZZ_TARGET(PrefabData) {
    nlohmann::json document;
    if (!Engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), document, "fuzz prefab")) return;
    Engine::ResetRuntime();
    std::vector<std::string> names;
    if (document.is_object() && !document.empty() && document.begin()->is_object()) {
        for (auto& [name, prefab] : document.items()) {
            Engine::Prefab::Register(name, prefab);
            names.push_back(name);
        }
    } else {
        Engine::Prefab::Register("Fuzz", document);
        names.push_back("Fuzz");
    }
    nlohmann::json instances = nlohmann::json::array();
    for (const auto& name : names) instances.push_back({{"name", name + " instance"}, {"prefab", name}});
    Engine::SceneManager::RegisterSceneData("Instances", {{"objects", instances}});
    Engine::SceneManager::LoadScene("Instances");
    for (const auto& name : names) Engine::Instantiate(Engine::Prefab::Load(name));
    Engine::Loop::RunFrames(2, 1.0f / 60);
    Engine::ResetRuntime();
}
