#include "progression/SkinsManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Skins {

void SkinsManager::Inject(Engine::Container&) {}

void SkinsManager::Initialize() { Engine::Log::Info("SkinsManager initialized"); }

}  // namespace Kerfuzz::Skins
