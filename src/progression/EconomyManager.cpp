#include "progression/EconomyManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Economy {

void EconomyManager::Inject(Engine::Container&) {}

void EconomyManager::Initialize() { Engine::Log::Info("EconomyManager initialized"); }

}  // namespace Kerfuzz::Economy
