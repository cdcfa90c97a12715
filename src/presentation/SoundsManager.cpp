#include "presentation/SoundsManager.h"

#include "engine/core/Log.h"

void SoundsManager::Inject(Engine::Container&) {}

void SoundsManager::Initialize() { Engine::Log::Info("SoundsManager initialized"); }
