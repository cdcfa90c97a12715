#pragma once
// The only place the player's soft and hard money change. Every change is announced
// (SoftMoneyUpdateEvent / HardMoneyUpdateEvent) and saved at once.
#include <cstdint>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "progression/EconomySaveData.h"

class EventManager;

namespace Kerfuzz::Save {
class SaveManager;
}

namespace Kerfuzz::Economy {

class EconomyManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container& container);
    /// Takes the economy record from the save manager.
    void Initialize() override;

    /// The live record; screens read SoftMoney() and HardMoney() and never write it.
    Save::EconomySaveData* EconomySaveData() const { return _saveData; }
    /// Shortcuts to the record's balances (0 while there is no record).
    int32_t SoftMoney() const { return _saveData ? _saveData->SoftMoney() : 0; }
    int32_t HardMoney() const { return _saveData ? _saveData->HardMoney() : 0; }

    /// Adds `money` (negative to charge) to the soft balance unless the result would be negative,
    /// then sends SoftMoneyUpdateEvent and saves, whether or not the balance changed.
    void AddSoftMoney(int32_t money);
    /// The same for hard money and HardMoneyUpdateEvent.
    void AddHardMoney(int32_t money);

private:
    EventManager* _eventManager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Save::EconomySaveData* _saveData = nullptr;
};

}  // namespace Kerfuzz::Economy
