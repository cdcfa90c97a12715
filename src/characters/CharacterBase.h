#pragma once
// What CharacterPlayer and CharacterBot share: the ICharacter operations on the character's root
// object. They differ only in how they register with the character registry.
#include "characters/ICharacter.h"
#include "engine/core/Component.h"

namespace Kerfuzz::Character {

class CharactersManager;

class CharacterBase : public Engine::Component, public ICharacter {
public:
    Engine::GameObject& gameObject() const override { return Component::gameObject(); }
    Engine::Rigidbody* Rigidbody() const override { return _rb; }
    void SetPosition(const glm::vec3& position) override;
    void SetActive(bool isActive) override;
    void SetDirection(const glm::vec3& direction) override;

    void Inject(Engine::Container& c) override;
    /// Finds the body and registers.
    void Start() override;

protected:
    virtual void Register(CharactersManager& manager) = 0;

    Engine::Rigidbody* _rb = nullptr;
    CharactersManager* _charactersManager = nullptr;
};

}  // namespace Kerfuzz::Character
