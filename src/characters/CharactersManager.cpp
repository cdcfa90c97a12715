#include "characters/CharactersManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Character {

void CharactersManager::Inject(Engine::Container&) {}

void CharactersManager::Initialize() { Engine::Log::Info("CharactersManager initialized"); }

void CharactersManager::ResetCharacter() {}

void CharactersManager::UnactiveCharacters() {}

}  // namespace Kerfuzz::Character
