/*
 * Enters this character in the manager through the registration call meant for players.
 */
#include "characters/CharacterPlayer.h"

#include "characters/CharactersManager.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CharacterPlayer);

void CharacterPlayer::Register(CharactersManager& manager) { manager.RegistrationPlayer(this); }

}  // namespace Kerfuzz::Character
