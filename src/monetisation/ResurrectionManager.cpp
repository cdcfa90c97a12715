#include "monetisation/ResurrectionManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"

namespace Kerfuzz::Resurrection {

void ResurrectionManager::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void ResurrectionManager::Initialize() {
    _eventManager->Subscribe<Event::SessionLevelStartEvent>(this, &ResurrectionManager::OnSessionStart);
    Engine::Log::Info("ResurrectionManager initialized");
}

void ResurrectionManager::OnSessionStart() { _isUseAdResurrectionInGame = false; }

}  // namespace Kerfuzz::Resurrection
