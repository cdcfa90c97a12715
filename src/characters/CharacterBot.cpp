/*
 * Registers the component type and enters the character in the registry as a bot.
 */
#include "characters/CharacterBot.h"

#include "characters/CharactersManager.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterBot);

void CharacterBot::Register(CharactersManager& manager) { manager.RegistrationBot(this); }

}  // namespace Kerfuzz::Character
