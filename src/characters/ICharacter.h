#pragma once
// A character as the registry and the level controllers see it.
#include <glm/glm.hpp>

namespace Engine {
class GameObject;
class Rigidbody;
}  // namespace Engine

namespace Kerfuzz::Character {

class ICharacter {
public:
    virtual ~ICharacter() = default;
    /// The character's scene object.
    virtual Engine::GameObject& gameObject() const = 0;
    /// Its body; null until the character has started, or when it has none.
    virtual Engine::Rigidbody* Rigidbody() const = 0;
    /// Puts the character at `position`, at rest.
    virtual void SetPosition(const glm::vec3& position) = 0;
    /// Switches the whole character on or off.
    virtual void SetActive(bool isActive) = 0;
    /// Turns the character to face `direction`.
    virtual void SetDirection(const glm::vec3& direction) = 0;
};

}  // namespace Kerfuzz::Character
