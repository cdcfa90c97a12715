#include "characters/CharacterMovementSystem.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Character {

void CharacterMovementSystem::Inject(Engine::Container&) {}

void CharacterMovementSystem::Initialize() { Engine::Log::Info("CharacterMovementSystem initialized"); }

}  // namespace Kerfuzz::Character
