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
    // The base versions note that this component's type has none of its own, so the frame loop
    // stops calling it (most components have no per-frame work).
    virtual void Update() { noPerFrame_ |= kNoUpdate; }
    virtual void FixedUpdate() { noPerFrame_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { noPerFrame_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics notifications (delivered after each simulation step). As with the per-frame calls, the
    // base versions note that this component's type has none of its own, so the world stops
    // delivering that one to it.
    virtual void OnTriggerEnter(Collider&) { noPhysics_ |= kNoTriggerEnter; }
    virtual void OnTriggerStay(Collider&) { noPhysics_ |= kNoTriggerStay; }
    virtual void OnTriggerExit(Collider&) { noPhysics_ |= kNoTriggerExit; }
    virtual void OnCollisionEnter(const Collision&) { noPhysics_ |= kNoCollisionEnter; }
    virtual void OnCollisionStay(const Collision&) { noPhysics_ |= kNoCollisionStay; }
    virtual void OnCollisionExit(const Collision&) { noPhysics_ |= kNoCollisionExit; }
    /// Physics notifications this component's type has none of (kNo... bits below).
    uint8_t physicsNotificationsNotHandled() const { return noPhysics_; }
    static constexpr uint8_t kNoTriggerEnter = 1, kNoTriggerStay = 2, kNoTriggerExit = 4, kNoCollisionEnter = 8,
                             kNoCollisionStay = 16, kNoCollisionExit = 32;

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
    static constexpr uint8_t kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4;
    uint8_t noPerFrame_ = 0;      // per-frame calls this type does not implement (kNo... bits)
    uint8_t noPhysics_ = 0;       // physics notifications this type does not implement
    bool live_ = false;           // enabled on an active object: in the world's per-frame lists
    int phaseSlot_[3] = {-1, -1, -1};  // slot in each of the world's per-frame lists, or -1
    int startIndex_ = -1;         // slot in the pending-start list
};

}  // namespace Engine
