#pragma once
// Base of every scene component. Lifecycle calls arrive in this order:
// Awake, OnEnable, Start (before the first Update), then every frame FixedUpdate (per physics step),
// Update, LateUpdate; OnDisable when switched off; OnDestroy when destroyed.
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class GameObject;
class Transform;
class Container;
class ComponentReader;
class Collider;
struct Collision;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    /// Behaviour switch of this component alone (the object's active flag is separate).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// The object is active in the hierarchy and this component is enabled.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics notifications (delivered after each simulation step).
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    /// Pull services from the container; called after creation, before Awake.
    virtual void Inject(Container&) {}
    /// Read editor-set fields from scene data; references are resolved after every object exists.
    virtual void Read(ComponentReader&) {}
    /// Unique id for this run (never reused); see World::IsAlive.
    uint64_t id() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }

    /// Registered type name (for logs and scene data).
    virtual std::string_view TypeName() const { return "Component"; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    uint64_t id_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and no OnDisable since
    bool destroyed_ = false;
    int updateIndex_ = -1;        // slot in the world's update list while live
    int startIndex_ = -1;         // slot in the pending-start list
};

}  // namespace Engine
