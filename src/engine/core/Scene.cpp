/*
 * Looks up objects by path among a scene's roots and keeps each root listed once.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Engine {

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (GameObject* go : roots_) {
        // Roots may share a name. For "a/b/c" each live root "a" is tried with "b/c" until one has
        // it, so a failed match moves on to the next root.
        if (go->name() != head || go->IsDestroyed()) continue;
        if (slash == std::string_view::npos) return go;
        if (Transform* t = go->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void Scene::AddRoot(GameObject* go) {
    if (std::find(roots_.begin(), roots_.end(), go) == roots_.end()) roots_.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) { std::erase(roots_, go); }

}  // namespace Engine
