#pragma once
// Battle-pass progress. For now only the experience the level series credits; seasons, levels and
// prizes arrive with the battle pass itself.
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;

namespace Kerfuzz::BattlePass {

class BattlePassManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& c);
    void Initialize() override;
    /// Adds battle-pass experience (negative amounts are refused).
    void AddPoint(int count);
    int Points() const { return _points; }

private:
    EventManager* _eventManager = nullptr;
    int _points = 0;
};

}  // namespace Kerfuzz::BattlePass
