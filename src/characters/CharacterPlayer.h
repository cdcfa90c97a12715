#pragma once
// The player's character as the registry and the level controllers see it.
#include "characters/CharacterBase.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Character {

class CharacterPlayer final : public CharacterBase {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterPlayer)

protected:
    void Register(CharactersManager& manager) override;
};

}  // namespace Kerfuzz::Character
