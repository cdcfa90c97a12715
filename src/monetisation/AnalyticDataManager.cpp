#include "monetisation/AnalyticDataManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Analytics {

void AnalyticDataManager::Inject(Engine::Container&) {}

void AnalyticDataManager::Initialize() { Engine::Log::Info("AnalyticDataManager initialized"); }

}  // namespace Kerfuzz::Analytics
