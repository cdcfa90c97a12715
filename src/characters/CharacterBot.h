#pragma once
// A bot's character as the registry and the level controllers see it.
#include "characters/CharacterBase.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Character {

class CharacterBot final : public CharacterBase {
public:
    KERFUZZ_COMPONENT_TYPE(CharacterBot)

protected:
    void Register(CharactersManager& manager) override;
};

}  // namespace Kerfuzz::Character
