#include "progression/SettingManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Setting {

void SettingManager::Inject(Engine::Container&) {}

void SettingManager::Initialize() { Engine::Log::Info("SettingManager initialized"); }

}  // namespace Kerfuzz::Setting
