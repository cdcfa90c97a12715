#include "progression/DailyQuestsManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::DailyQuests {

void DailyQuestsManager::Inject(Engine::Container&) {}

void DailyQuestsManager::Initialize() { Engine::Log::Info("DailyQuestsManager initialized"); }

}  // namespace Kerfuzz::DailyQuests
