/*
 * Offers a multiplied reward and settles what it pays, in two steps. ShowRewardAd sends
 * DoublingRewardEvent, at once when the use is free or else from the ad's callback; ModifierUse
 * then returns the multiplier and updates the saved record. The two flags last for one level and
 * are reset on StartLevel, while FreeUse and CountRefusals live in the save data.
 */
#include "monetisation/DoublingRewardManager.h"

#include <algorithm>
#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "monetisation/AdManager.h"
#include "monetisation/DoublingRewardConfig.h"
#include "monetisation/DoublingRewardSaveData.h"
#include "progression/SaveManager.h"

namespace Kerfuzz::DoublingReward {

using Engine::Log;

void DoublingRewardManager::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _saveManager = c.TryResolve<Save::SaveManager>();
    _adManager = c.TryResolve<Ad::AdManager>();
    _levelManager = c.TryResolve<Level::LevelManager>();
    _config = &c.Resolve<DoublingRewardConfig>();
}

void DoublingRewardManager::Initialize() {
    // Stays null without a save manager: nothing is free then, and BaseModifier is the offer.
    if (_saveManager) _saveData = _saveManager->GetSaveData<Save::DoublingRewardSaveData>();
    _eventManager->Subscribe<Event::StartLevel>(this, &DoublingRewardManager::OnStartLevel);
    Log::Info("DoublingRewardManager initialized");
}

void DoublingRewardManager::Dispose() {
    _eventManager->Unsubscribe<Event::StartLevel>(this, &DoublingRewardManager::OnStartLevel);
}

void DoublingRewardManager::OnStartLevel() {
    _rewardIsAsAvailable = true;
    _isRewardShow = false;
}

bool DoublingRewardManager::IsRewardShowReady() const {
    return _adManager && _adManager->IsRewardReady() && _rewardIsAsAvailable;
}

bool DoublingRewardManager::IsFree() const { return _saveData && _saveData->FreeUse; }

int32_t DoublingRewardManager::GetModifiers() const {
    if (!_saveData || _saveData->FreeUse) return _config->BaseModifier;
    if (_config->Modifiers.empty()) return _config->BaseModifier;
    // With 5 refusals per step, 12 stored refusals give step 2, the third multiplier. A negative
    // count is taken as 0, and a step size of 0 or less stays on the first entry.
    const int32_t step = _config->CountRefusals > 0 ? std::max(0, _saveData->CountRefusals) / _config->CountRefusals : 0;
    // Refusals past the end of the list keep the last multiplier.
    const size_t index = std::min(static_cast<size_t>(step), _config->Modifiers.size() - 1);
    return _config->Modifiers[index];
}

void DoublingRewardManager::ShowRewardAd() {
    if (IsFree()) {
        _eventManager->Send<Event::DoublingRewardEvent>();
        return;
    }
    if (!IsRewardShowReady()) return;
    _adManager->TryShowReward(
        PLACEMENT,
        [this](const std::string&) {
            // Both flags change before the event, so a handler that calls ModifierUse straight
            // away finds the ad counted. No second ad is offered until the next level starts.
            _rewardIsAsAvailable = false;
            _isRewardShow = true;
            _eventManager->Send<Event::DoublingRewardEvent>();
            // The watched ad itself is announced by the ad service, once.
        },
        nullptr);
}

int32_t DoublingRewardManager::ModifierUse() {
    if (!_saveData) {
        Log::Error("DoublingRewardSaveData isn't loaded!!!");
        return _config->BaseModifier;
    }
    // What the player was shown is what the doubling pays.
    const int32_t offered = GetModifiers();
    // The offer is read before these resets because they change what GetModifiers returns: a free
    // use offers BaseModifier, but with FreeUse cleared the list in Modifiers would apply.
    if (_saveData->FreeUse) {
        _saveData->FreeUse = false;
        _saveData->CountRefusals = 0;
    } else if (_isRewardShow) {
        _saveData->CountRefusals = 0;
    }
    // The next use turns free when the stored count covers the whole list, for example 15 with 5
    // per step and 3 multipliers. The 64-bit factors keep the product from overflowing.
    if (static_cast<int64_t>(_saveData->CountRefusals) >=
        static_cast<int64_t>(_config->CountRefusals) * static_cast<int64_t>(_config->Modifiers.size()))
        _saveData->FreeUse = true;
    if (_saveManager) _saveManager->ForceSave();
    return offered;
}

}  // namespace Kerfuzz::DoublingReward
