#include "progression/TimeManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::TimeUtils {

void TimeManager::Inject(Engine::Container&) {}

void TimeManager::Initialize() { Engine::Log::Info("TimeManager initialized"); }

}  // namespace Kerfuzz::TimeUtils
