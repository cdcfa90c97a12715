#include "progression/ShopManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Shop {

void ShopManager::Inject(Engine::Container&) {}

void ShopManager::Initialize() { Engine::Log::Info("ShopManager initialized"); }

}  // namespace Kerfuzz::Shop
