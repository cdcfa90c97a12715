/*
 * Moves, turns and switches the character's root object, and registers it at start through the
 * subclass's Register. Inject has to run before Start, which logs a missing registry and leaves
 * the character unregistered.
 */
#include "characters/CharacterBase.h"

#include "characters/CharactersManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/physics/Rigidbody.h"

namespace Kerfuzz::Character {

void CharacterBase::Inject(Engine::Container& c) { _charactersManager = c.TryResolve<CharactersManager>(); }

void CharacterBase::Start() {
    _rb = GetComponent<Engine::Rigidbody>();
    if (!_charactersManager) {
        Engine::Log::Error("{0} on '{1}' has no character registry to register with", TypeName(), gameObject().Path());
        return;
    }
    Register(*_charactersManager);
}

void CharacterBase::SetPosition(const glm::vec3& position) {
    // The velocity is cleared so the body doesn't carry its old speed on from the new place. A
    // character without a body moves by its transform alone.
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetPosition(position);
    }
    transform().SetPosition(position);
}

void CharacterBase::SetActive(bool isActive) { gameObject().SetActive(isActive); }

void CharacterBase::SetDirection(const glm::vec3& direction) {
    // A zero direction has no forward to take; the character keeps its facing.
    if (glm::dot(direction, direction) < 1e-12f) return;
    transform().SetForward(direction);
}

}  // namespace Kerfuzz::Character
