#pragma once
// Owns every scene object and drives the lifecycle calls of their components.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

class GameObject;
class Component;
class Scene;
class Transform;

class World {
public:
    static World& Get();

    /// A new object; `live` objects get Awake/OnEnable at once, the scene loader brings its own to life later.
    GameObject& CreateObject(std::string name, Scene* scene, bool live = true, Transform* parent = nullptr);
    /// Brings freshly built objects to life: Awake, then OnEnable, object by object (parents first).
    void BringToLife(const std::vector<GameObject*>& objects);
    /// Lifecycle for a component added to a live object.
    void OnComponentAdded(Component& c);

    /// Destroys at the end of this frame, or `delay` game seconds later.
    void Destroy(GameObject& go, float delay = 0);
    void Destroy(Component& c, float delay = 0);
    /// Destroys now (scene unloading, shutdown).
    void DestroyImmediate(GameObject& go);

    /// Is this id a live object or component?
    bool IsAlive(uint64_t id) const { return alive_.count(id) != 0; }
    uint64_t NewId() { return ++nextId_; }

    // Frame phases, called by the frame loop.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyQueue();

    // Notifications from GameObject and Component.
    void RefreshActive(GameObject& go);
    void OnEnabledChanged(Component& c);

    const std::vector<GameObject*>& AllObjects() const { return objects_; }
    /// Destroys everything (tests and shutdown).
    void Clear();
    size_t ObjectCount() const { return objects_.size(); }

private:
    void ActivateTree(GameObject& go, bool parentActive);
    void Enable(Component& c);
    void Disable(Component& c);
    void AddLive(Component& c);
    void RemoveLive(Component& c);
    void RunPendingStarts();
    template <class Call>
    void RunPhase(int phase, uint8_t noBit, const char* what, Call&& call);
    void Compact();
    void DestroyTree(GameObject& go);
    void FreeTree(GameObject* go);

    std::vector<GameObject*> objects_;          // every object, for lookups
    std::unordered_map<uint64_t, size_t> alive_;  // id -> index in objects_ (components map to SIZE_MAX)
    /// Enabled components of active objects, in enable order, one list per per-frame call (fixed
    /// update, update, late update); a component whose type has no such call leaves that list.
    std::vector<Component*> phases_[3];
    bool phaseHoles_[3] = {false, false, false};
    std::vector<Component*> pendingStart_;
    struct PendingDestroy {
        uint64_t id;
        GameObject* object;
        Component* component;
        double due;  // game time
    };
    std::vector<PendingDestroy> destroyQueue_;
    uint64_t nextId_ = 0;
};

}  // namespace Engine
