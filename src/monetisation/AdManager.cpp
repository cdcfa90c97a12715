#include "monetisation/AdManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Ad {

void AdManager::Inject(Engine::Container&) {}

void AdManager::Initialize() { Engine::Log::Info("AdManager initialized"); }

}  // namespace Kerfuzz::Ad
