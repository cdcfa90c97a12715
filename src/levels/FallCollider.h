#pragma once
// A trigger that reports each character falling into it once per level (the floor levels count
// the fallen with it).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

namespace Kerfuzz::Character {
class ICharacter;
}

class FallCollider final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FallCollider)

    /// A character fell in (first time this level).
    Engine::UI::UIEvent<Kerfuzz::Character::ICharacter*> OnCharacterDrop;
    /// The characters already reported.
    std::vector<Kerfuzz::Character::ICharacter*> characters;
    int startCount = 0;

    void OnTriggerEnter(Engine::Collider& other) override;
    void Read(Engine::ComponentReader& r) override;
};
