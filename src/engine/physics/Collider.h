#pragma once
// Base of the collider components. A collider without a Rigidbody above it is static; one on the
// object of a Rigidbody or below it becomes part of that body's shape. Triggers report overlaps
// (OnTriggerEnter/Stay/Exit) and push nothing.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/PhysicMaterial.h"

class btCollisionShape;

namespace Engine {

class Rigidbody;
namespace detail {
class PhysicsWorld;
struct ColliderState;
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material);
    /// Offset of the shape from the object's origin, in the object's axes and scale.
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);

    /// The body this collider moves with; null for a static collider or one not in the simulation.
    Rigidbody* attachedRigidbody() const;
    /// Whether the collider currently takes part in the simulation and the queries.
    bool inSimulation() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Read(ComponentReader& reader) override;

protected:
    /// The shape at world `scale`, centred on its own origin (center() is applied by the world).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) const = 0;
    /// Volume at world `scale`; weights the centre of mass of a body made of several colliders.
    virtual float Volume(const glm::vec3& scale) const = 0;
    /// Concave (mesh) shapes may only be static or kinematic.
    virtual bool IsConcave() const { return false; }
    /// The shape's parameters changed: rebuild at the next sync.
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    PhysicMaterial material_;
    std::unique_ptr<detail::ColliderState> sim_;
};

}  // namespace Engine
