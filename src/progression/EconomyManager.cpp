#include "progression/EconomyManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"

namespace Kerfuzz::Economy {

void EconomyManager::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void EconomyManager::Initialize() { Engine::Log::Info("EconomyManager initialized"); }

void EconomyManager::AddSoftMoney(int count) {
    _soft += count;
    _eventManager->Send<Event::SoftMoneyUpdateEvent>();
}

void EconomyManager::AddHardMoney(int count) {
    _hard += count;
    _eventManager->Send<Event::HardMoneyUpdateEvent>();
}

}  // namespace Kerfuzz::Economy
