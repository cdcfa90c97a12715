#pragma once
// What a component hears about a contact between its collider and another one.
#include <glm/glm.hpp>
#include <vector>

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};   ///< world position of the contact
    glm::vec3 normal{0.0f};  ///< unit normal pointing from the other collider towards this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0.0f;  ///< distance between the surfaces, negative when they overlap
};

/// Handed to OnCollisionEnter/Stay/Exit; valid only during the call.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, null for a static collider
    GameObject* gameObject = nullptr;  ///< the other collider's object
    /// Velocity of this body relative to the other one before the step (units/s).
    glm::vec3 relativeVelocity{0.0f};
    /// Total impulse (normal and friction) this body received from the contact in the last step,
    /// in mass x units/s: divided by this body's mass it is the velocity change the contact caused.
    glm::vec3 impulse{0.0f};
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    Transform* transform() const;
};

}  // namespace Engine
