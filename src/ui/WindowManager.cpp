#include "ui/WindowManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::UI {

void WindowManager::Inject(Engine::Container&) {}

void WindowManager::Initialize() { Engine::Log::Info("WindowManager initialized"); }

}  // namespace Kerfuzz::UI
