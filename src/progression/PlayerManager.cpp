#include "progression/PlayerManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Player {

void PlayerManager::Inject(Engine::Container&) {}

void PlayerManager::Initialize() { Engine::Log::Info("PlayerManager initialized"); }

}  // namespace Kerfuzz::Player
