/*
 * Changes the two balances on the economy record that the save manager owns. Each call computes
 * the new balance, offers it to the record's setter, sends the matching event and then forces a
 * save. Initialize has to run first; without a record, calls are only logged.
 */
#include "progression/EconomyManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "progression/SaveManager.h"

namespace Kerfuzz::Economy {
namespace {

// 32-bit addition that wraps like the stored integer does, so a huge credit turns negative and
// is refused rather than overflowing.
int32_t Add32(int32_t balance, int32_t money) {
    // Signed overflow is undefined in C++, unsigned wraps: 2000000000 + 2000000000 becomes
    // -294967296, which the setter ignores.
    return static_cast<int32_t>(static_cast<uint32_t>(balance) + static_cast<uint32_t>(money));
}

}  // namespace

void EconomyManager::Inject(Engine::Container& container) {
    _eventManager = &container.Resolve<EventManager>();
    _saveManager = &container.Resolve<Save::SaveManager>();
}

void EconomyManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::EconomySaveData>();
    Engine::Log::Info("EconomyManager initialized");
}

void EconomyManager::AddSoftMoney(int32_t money) {
    if (!_saveData) {
        Engine::Log::Error("EconomyManager: no economy record; soft money {0} isn't added", money);
        return;
    }
    // A charge of 50 on a balance of 30 offers -20, so 30 stays. The caller isn't told, so check
    // the balance before charging.
    _saveData->SetSoftMoney(Add32(_saveData->SoftMoney(), money));
    _eventManager->Send<Event::SoftMoneyUpdateEvent>();
    _saveManager->ForceSave();
}

void EconomyManager::AddHardMoney(int32_t money) {
    if (!_saveData) {
        Engine::Log::Error("EconomyManager: no economy record; hard money {0} isn't added", money);
        return;
    }
    _saveData->SetHardMoney(Add32(_saveData->HardMoney(), money));
    _eventManager->Send<Event::HardMoneyUpdateEvent>();
    _saveManager->ForceSave();
}

}  // namespace Kerfuzz::Economy
