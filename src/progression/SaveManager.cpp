#include "progression/SaveManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Save {

void SaveManager::Inject(Engine::Container&) {}

void SaveManager::Initialize() { Engine::Log::Info("SaveManager initialized"); }

}  // namespace Kerfuzz::Save
