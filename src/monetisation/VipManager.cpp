#include "monetisation/VipManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Vip {

void VipManager::Inject(Engine::Container&) {}

void VipManager::Initialize() { Engine::Log::Info("VipManager initialized"); }

}  // namespace Kerfuzz::Vip
