#include "progression/BattlePassManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"

namespace Kerfuzz::BattlePass {

void BattlePassManager::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void BattlePassManager::Initialize() { Engine::Log::Info("BattlePassManager initialized"); }

void BattlePassManager::AddPoint(int count) {
    if (count < 0) {
        Engine::Log::Error("Battle pass points can't be negative: {0}!!!", count);
        return;
    }
    _points += count;
    _eventManager->Send<Event::ExpSeasonBattlePassEvent>();
}

}  // namespace Kerfuzz::BattlePass
