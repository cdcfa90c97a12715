#pragma once
// Simulation state that the physics world keeps inside each collider and body (module internals).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/physics/PhysicMaterial.h"

namespace Engine {
class Collider;
class Rigidbody;
}  // namespace Engine

namespace Engine::detail {

enum class ObjectKind : uint8_t { Static, Trigger, Body };

/// User pointer of every collision object in the world.
struct PhysicsHandle {
    ObjectKind kind = ObjectKind::Static;
    Collider* collider = nullptr;    ///< static or trigger object: its collider
    Rigidbody* rigidbody = nullptr;  ///< body object, or the body a trigger moves with
    int layer = 0;
    bool dynamic = false;  ///< a body that the simulation moves (not kinematic)
    const PhysicMaterial* material = nullptr;
};

struct ColliderState {
    enum class Reg : uint8_t { Off, Pending, Standalone, Attached };
    Reg reg = Reg::Off;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  ///< static and trigger colliders only
    PhysicsHandle handle;
    Rigidbody* attached = nullptr;  ///< body this collider belongs to (solid part or trigger)
    glm::vec3 builtScale{1.0f};
    uint32_t syncedVersion = ~0u;
    uint32_t serial = 0;  ///< bumps each time the collider enters the simulation
    bool shapeDirty = true;
    int slot = -1;  ///< index in the world's pending or standalone list
};

struct BodyState {
    enum class Reg : uint8_t { Off, Pending, Live };
    Reg reg = Reg::Off;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<Collider*> solids;    ///< attached solid colliders
    std::vector<Collider*> children;  ///< solids in the order of the body's shape parts
    std::vector<Collider*> triggers;  ///< attached triggers (own objects that follow the body)
    PhysicsHandle handle;
    glm::vec3 com{0.0f};  ///< centre of mass relative to the object, in its axes
    glm::vec3 builtScale{1.0f};
    uint32_t syncedVersion = ~0u;
    bool dirty = true;
    bool inWorld = false;
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1, 0, 0, 0};
    bool movedThisStep = false;
    bool aabbStale = false;  ///< moved since its broadphase box was last refreshed
    glm::vec3 preStepVelocity{0.0f};
    int slot = -1;
};

}  // namespace Engine::detail
