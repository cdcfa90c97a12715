#include "monetisation/InAppManager.h"

#include "engine/core/Log.h"

namespace IAP {

void InAppManager::Inject(Engine::Container&) {}

void InAppManager::Initialize() { Engine::Log::Info("InAppManager initialized"); }

}  // namespace IAP
