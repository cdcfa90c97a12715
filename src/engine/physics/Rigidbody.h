#pragma once
// A body moved by the physics simulation (or, kinematic, by code). Its shape is made of the
// colliders on its object and on the objects below it.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class btRigidBody;

namespace Engine {

namespace detail {
class PhysicsWorld;
struct BodyState;
}  // namespace detail

enum class ForceMode : int32_t {
    Force = 0,           ///< continuous, mass x units/s^2; acts over the next step
    Impulse = 1,         ///< instant, mass x units/s
    VelocityChange = 2,  ///< instant, units/s, mass ignored
    Acceleration = 5,    ///< continuous, units/s^2, mass ignored
};

/// Axes the simulation may not move or turn the body along (bit flags).
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

class Rigidbody final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(Rigidbody)
    Rigidbody();
    ~Rigidbody() override;

    /// Kilograms (any consistent unit); at least 1e-4.
    float mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear damping per second: each step the velocity loses drag x step of itself.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    /// Kinematic bodies are moved by code (MovePosition/MoveRotation or their Transform) and push
    /// dynamic bodies without being pushed back.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    /// Spin limit, radians per second (7 by default, as usual for game bodies).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float value);

    /// Units per second, world space.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// Radians per second about each world axis.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    /// Pose of the object as the simulation sees it.
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Teleports the body (and its object).
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    /// Centre of mass relative to the object (its axes), from the colliders' volumes.
    glm::vec3 centerOfMass() const;
    glm::vec3 worldCenterOfMass() const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    /// A push away from `position`, fading linearly to nothing at `radius` (0 = no fading); the
    /// push direction is taken from a point `upwardsModifier` below `position`, which lifts bodies.
    /// Acts on the centre of mass, so it moves without spinning.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// Kinematic bodies travel there during the next step (bodies they push see the motion);
    /// a dynamic body is teleported.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;
    /// Velocity of the body's material at a world point (spin included).
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Scene data: mass, drag, angularDrag, isKinematic, useGravity, constraints (flags),
    /// maxAngularVelocity.
    void Read(ComponentReader& reader) override;

private:
    btRigidBody* DynamicBody() const;
    friend class detail::PhysicsWorld;
    void Changed();  // a setting that needs the body rebuilt

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxAngularVelocity_ = 7.0f;
    // Kept while the body is not in the simulation.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    std::unique_ptr<detail::BodyState> sim_;
};

}  // namespace Engine
