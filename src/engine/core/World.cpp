#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"

namespace Engine {

namespace {
constexpr size_t kComponentSlot = SIZE_MAX;

template <class F>
void Guarded(Component& c, const char* what, F&& f) {
    // A faulty component must not take the frame down with it.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{0} of {1} on '{2}' failed: {3}", what, c.TypeName(), c.gameObject().Path(), e.what());
    }
}
}  // namespace

World& World::Get() {
    static World world;
    return world;
}

GameObject& World::CreateObject(std::string name, Scene* scene, bool live, Transform* parent) {
    auto* go = new GameObject();
    go->id_ = NewId();
    go->name_ = std::move(name);
    go->live_ = live;
    if (parent) scene = parent->gameObject().scene();
    if (!scene) scene = SceneManager::GetActiveScene();
    go->scene_ = scene;
    alive_[go->id_] = objects_.size();
    objects_.push_back(go);
    auto t = std::make_unique<Transform>();
    Transform* tp = t.get();
    go->transform_ = tp;
    tp->gameObject_ = go;
    tp->id_ = NewId();
    alive_[tp->id_] = kComponentSlot;
    go->components_.push_back(std::move(t));
    if (parent) {
        // Born under its parent with a local pose: no root-list churn, no world-pose round trip.
        tp->parent_ = parent;
        parent->children_.push_back(tp);
    } else if (scene) {
        scene->AddRoot(go);
    }
    if (live) {
        go->activeInHierarchy_ = go->activeSelf_;
        tp->awoken_ = true;
    }
    return *go;
}

void World::OnComponentAdded(Component& c) {
    c.id_ = NewId();
    alive_[c.id_] = kComponentSlot;
    GameObject& go = c.gameObject();
    if (!go.live_ || !go.activeInHierarchy_) return;
    c.awoken_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
    if (c.enabled_ && !c.destroyed_ && go.activeInHierarchy_) Enable(c);
}

void World::BringToLife(const std::vector<GameObject*>& batch) {
    // Active flags first, so Awake sees the final hierarchy state of the whole batch.
    for (GameObject* go : batch) {
        go->live_ = true;
        Transform* p = go->transform_->parent();
        go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    }
    for (GameObject* go : batch) {
        if (!go->activeInHierarchy_ || go->destroyed_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            if (c.awoken_ || c.destroyed_) continue;
            c.awoken_ = true;
            if (&c != go->transform_) Guarded(c, "Awake", [&] { c.Awake(); });
            if (c.enabled_ && go->activeInHierarchy_ && !c.destroyed_) Enable(c);
        }
    }
}

void World::Enable(Component& c) {
    if (c.enabledCalled_) return;
    c.enabledCalled_ = true;
    AddLive(c);
    if (!c.started_ && c.startIndex_ < 0) {
        c.startIndex_ = static_cast<int>(pendingStart_.size());
        pendingStart_.push_back(&c);
    }
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::Disable(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    RemoveLive(c);
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::AddLive(Component& c) {
    if (c.live_) return;
    c.live_ = true;
    static constexpr uint8_t kBits[3] = {Component::kNoFixedUpdate, Component::kNoUpdate, Component::kNoLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if (c.noPerFrame_ & kBits[k]) continue;
        c.phaseSlot_[k] = static_cast<int>(phases_[k].size());
        phases_[k].push_back(&c);
    }
}

void World::RemoveLive(Component& c) {
    if (c.live_) {
        c.live_ = false;
        for (int k = 0; k < 3; ++k) {
            if (c.phaseSlot_[k] < 0) continue;
            phases_[k][static_cast<size_t>(c.phaseSlot_[k])] = nullptr;
            c.phaseSlot_[k] = -1;
            phaseHoles_[k] = true;
        }
    }
    if (c.startIndex_ >= 0) {
        pendingStart_[static_cast<size_t>(c.startIndex_)] = nullptr;
        c.startIndex_ = -1;
    }
}

void World::RefreshActive(GameObject& go) {
    if (!go.live_) return;
    Transform* p = go.transform_->parent();
    ActivateTree(go, !p || p->gameObject().activeInHierarchy_);
}

void World::ActivateTree(GameObject& go, bool parentActive) {
    const bool now = go.activeSelf_ && parentActive;
    if (now != go.activeInHierarchy_) {
        go.activeInHierarchy_ = now;
        for (size_t i = 0; i < go.components_.size(); ++i) {
            Component& c = *go.components_[i];
            if (c.destroyed_) continue;
            if (now) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    if (&c != go.transform_) Guarded(c, "Awake", [&] { c.Awake(); });
                }
                if (c.enabled_ && go.activeInHierarchy_) Enable(c);
            } else {
                Disable(c);
                // Switching an object off ends the routines its components run.
                Routines::StopAll(&c);
            }
        }
    }
    // Children by index: handlers above may re-parent, so re-read the list each step.
    for (size_t i = 0; i < go.transform_->children().size(); ++i)
        ActivateTree(go.transform_->children()[i]->gameObject(), go.activeInHierarchy_);
}

void World::OnEnabledChanged(Component& c) {
    GameObject& go = c.gameObject();
    if (!go.live_ || !go.activeInHierarchy_ || c.destroyed_) return;
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            Guarded(c, "Awake", [&] { c.Awake(); });
        }
        Enable(c);
    } else {
        Disable(c);
    }
}

void World::RunPendingStarts() {
    // Start may enable further components; keep going until none is waiting.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch)
            if (c) c->startIndex_ = -1;
        for (Component* c : batch) {
            if (!c || c->started_ || !c->enabledCalled_ || c->destroyed_) continue;
            c->started_ = true;
            Guarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

void World::Compact() {
    for (int k = 0; k < 3; ++k) {
        if (!phaseHoles_[k]) continue;
        auto& list = phases_[k];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->phaseSlot_[k] = static_cast<int>(w);
            ++w;
        }
        list.resize(w);
        phaseHoles_[k] = false;
    }
}

template <class Call>
void World::RunPhase(int phase, uint8_t noBit, const char* what, Call&& call) {
    auto& list = phases_[phase];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        Guarded(*c, what, [&] { call(*c); });
        // The base version answered: this type has no such call, and is not asked again. (A
        // component that went meanwhile has already left the list, and is not looked at.)
        if (list[i] == c && (c->noPerFrame_ & noBit)) {
            list[i] = nullptr;
            c->phaseSlot_[phase] = -1;
            phaseHoles_[phase] = true;
        }
    }
    Compact();
}

void World::RunFixedUpdate() {
    RunPendingStarts();
    RunPhase(0, Component::kNoFixedUpdate, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
}

void World::RunUpdate() {
    RunPendingStarts();
    RunPhase(1, Component::kNoUpdate, "Update", [](Component& c) { c.Update(); });
}

void World::RunLateUpdate() {
    RunPhase(2, Component::kNoLateUpdate, "LateUpdate", [](Component& c) { c.LateUpdate(); });
}

void World::Destroy(GameObject& go, float delay) {
    if (go.destroyed_) return;
    destroyQueue_.push_back({go.id_, &go, nullptr, Time::timeAsDouble() + std::max(0.0f, delay)});
}

void World::Destroy(Component& c, float delay) {
    if (c.destroyed_) return;
    if (&c == &c.gameObject().transform()) {
        Log::Error("Can't destroy the Transform of '{0}'; destroy the object instead", c.gameObject().Path());
        return;
    }
    destroyQueue_.push_back({c.id_, nullptr, &c, Time::timeAsDouble() + std::max(0.0f, delay)});
}

void World::ProcessDestroyQueue() {
    if (destroyQueue_.empty()) return;
    const double now = Time::timeAsDouble();
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : destroyQueue_) (p.due <= now ? due : later).push_back(p);
    destroyQueue_.swap(later);
    for (auto& p : due) {
        if (!IsAlive(p.id)) continue;  // went with its object already
        if (p.object) {
            DestroyImmediate(*p.object);
        } else {
            Component& c = *p.component;
            GameObject& go = c.gameObject();
            Disable(c);
            if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
            c.destroyed_ = true;
            RemoveLive(c);
            Routines::StopAll(&c);
            UpdateDispatcher::RemoveAll(&c);
            alive_.erase(c.id_);
            auto it = std::find_if(go.components_.begin(), go.components_.end(),
                                   [&](auto& u) { return u.get() == &c; });
            if (it != go.components_.end()) go.components_.erase(it);
        }
    }
}

void World::DestroyTree(GameObject& go) {
    // Lifecycle first for the whole subtree, memory afterwards, so OnDestroy may still look at relatives.
    go.destroyed_ = true;
    for (auto& cp : go.components_) {
        Component& c = *cp;
        if (c.destroyed_) continue;
        Disable(c);
        if (c.awoken_ && &c != go.transform_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
        c.destroyed_ = true;
        RemoveLive(c);
        Routines::StopAll(&c);
        UpdateDispatcher::RemoveAll(&c);
    }
    for (size_t i = 0; i < go.transform_->children().size(); ++i)
        DestroyTree(go.transform_->children()[i]->gameObject());
}

void World::FreeTree(GameObject* go) {
    while (!go->transform_->children().empty()) {
        GameObject* child = &go->transform_->children().back()->gameObject();
        go->transform_->children_.pop_back();
        child->transform_->parent_ = nullptr;
        FreeTree(child);
    }
    for (auto& c : go->components_) alive_.erase(c->id_);
    auto it = alive_.find(go->id_);
    if (it != alive_.end()) {
        const size_t idx = it->second;
        GameObject* last = objects_.back();
        objects_[idx] = last;
        alive_[last->id_] = idx;
        objects_.pop_back();
        alive_.erase(go->id_);
    }
    delete go;
}

void World::DestroyImmediate(GameObject& go) {
    if (!IsAlive(go.id_)) return;
    if (!go.destroyed_) DestroyTree(go);
    // Unlink from the hierarchy, then free.
    if (Transform* p = go.transform_->parent()) {
        std::erase(p->children_, go.transform_);
        go.transform_->parent_ = nullptr;
    } else if (go.scene_) {
        go.scene_->RemoveRoot(&go);
    }
    FreeTree(&go);
}

void World::Clear() {
    while (!objects_.empty()) {
        GameObject* go = objects_.back();
        while (go->transform_->parent()) go = &go->transform_->parent()->gameObject();
        DestroyImmediate(*go);
    }
    for (int k = 0; k < 3; ++k) {
        phases_[k].clear();
        phaseHoles_[k] = false;
    }
    pendingStart_.clear();
    destroyQueue_.clear();
}

}  // namespace Engine
