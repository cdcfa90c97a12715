/*
 * Looks up, activates and assembles scene objects, leaving creation and lifecycle work to the
 * World singleton. Lookups scan the world's object list and skip inactive or destroyed entries.
 * Changes to the active flag, the parent or the component list are stored first and then reported
 * to World, which reads the updated object.
 */
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Scene* scene) {
    return World::Get().CreateObject(std::move(name), scene, true);
}

GameObject* GameObject::Find(std::string_view name) {
    // Linear scan on each call; with duplicate names, the first in the world's order wins.
    for (GameObject* go : World::Get().AllObjects())
        if (go->activeInHierarchy_ && !go->destroyed_ && go->name_ == name) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : World::Get().AllObjects())
        if (go->activeInHierarchy_ && !go->destroyed_ && go->tag_ == tag) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : World::Get().AllObjects())
        if (go->activeInHierarchy_ && !go->destroyed_ && go->tag_ == tag) out.push_back(go);
    return out;
}

void GameObject::SetActive(bool value) {
    // Setting the same value again triggers no refresh.
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    World::Get().RefreshActive(*this);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // The owner must be set and the component listed before World is notified.
    ref.gameObject_ = this;
    components_.push_back(std::move(c));
    World::Get().OnComponentAdded(ref);
    return ref;
}

std::string GameObject::Path() const {
    std::string path = name_;
    // Walks upwards and prepends, so C under B under A gives "A/B/C".
    for (const Transform* t = transform_->parent(); t; t = t->parent()) path = t->gameObject().name_ + "/" + path;
    return path;
}

void GameObject::MoveToScene(Scene* scene) {
    scene_ = scene;
    for (Transform* c : transform_->children()) c->gameObject().MoveToScene(scene);
}

void GameObject::OnParentChanged() { World::Get().RefreshActive(*this); }

}  // namespace Engine
