#include "monetisation/DoublingRewardManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::DoublingReward {

void DoublingRewardManager::Inject(Engine::Container&) {}

void DoublingRewardManager::Initialize() { Engine::Log::Info("DoublingRewardManager initialized"); }

}  // namespace Kerfuzz::DoublingReward
