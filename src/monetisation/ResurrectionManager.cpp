#include "monetisation/ResurrectionManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Resurrection {

void ResurrectionManager::Inject(Engine::Container&) {}

void ResurrectionManager::Initialize() { Engine::Log::Info("ResurrectionManager initialized"); }

}  // namespace Kerfuzz::Resurrection
