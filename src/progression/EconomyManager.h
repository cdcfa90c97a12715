#pragma once
// Soft and hard money (minimal: what the level series credits; the saved balance comes with the economy).
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

class EventManager;

namespace Kerfuzz::Economy {

class EconomyManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    void Initialize() override;
    void AddSoftMoney(int count);
    void AddHardMoney(int count);
    int SoftMoney() const { return _soft; }
    int HardMoney() const { return _hard; }

private:
    EventManager* _eventManager = nullptr;
    int _soft = 0;
    int _hard = 0;
};

}  // namespace Kerfuzz::Economy
