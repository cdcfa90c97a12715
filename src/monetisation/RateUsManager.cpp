#include "monetisation/RateUsManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::RateUs {

void RateUsManager::Inject(Engine::Container&) {}

void RateUsManager::Initialize() { Engine::Log::Info("RateUsManager initialized"); }

}  // namespace Kerfuzz::RateUs
