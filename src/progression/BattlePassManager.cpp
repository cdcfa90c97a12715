#include "progression/BattlePassManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::BattlePass {

void BattlePassManager::Inject(Engine::Container&) {}

void BattlePassManager::Initialize() { Engine::Log::Info("BattlePassManager initialized"); }

}  // namespace Kerfuzz::BattlePass
