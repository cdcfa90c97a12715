/*
 * Gives the player one resurrection per session, paid with a token or a rewarded ad. A session
 * start re-arms the chance; TryUseToken and TryUseAdReward check it and both finish in Resurrect,
 * which uses it up, restarts the level and sends ResurrectionEvent. While an ad is pending, both
 * ways are blocked.
 */
#include "monetisation/ResurrectionManager.h"

#include <string>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "monetisation/AdManager.h"
#include "monetisation/ResurrectionSaveData.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"

namespace Kerfuzz::Resurrection {

using Engine::Log;

void ResurrectionManager::Inject(Engine::Container& c) {
    // The bus is required; the other services may be absent, and the methods below test each
    // pointer before using it.
    _eventManager = &c.Resolve<EventManager>();
    _economyManager = c.TryResolve<Economy::EconomyManager>();
    _adManager = c.TryResolve<Ad::AdManager>();
    _gameManager = c.TryResolve<Game::GameManager>();
    _saveManager = c.TryResolve<Save::SaveManager>();
}

void ResurrectionManager::Initialize() {
    if (_saveManager) _saveData = _saveManager->GetSaveData<Save::ResurrectionSaveData>();
    _eventManager->Subscribe<Event::SessionLevelStartEvent>(this, &ResurrectionManager::OnSessionStart);
    _eventManager->Subscribe<Event::SessionOneLevelStartEvent>(this, &ResurrectionManager::OnSessionStart);
    Log::Info("ResurrectionManager initialized");
}

void ResurrectionManager::OnSessionStart() {
    // True means the chance is still open, not that it has been used.
    _isUseResurrection = true;
    _isUseAdResurrectionInGame = false;
    // Cleared as well, so an ad left unanswered in the last session does not block this one.
    _adPending = false;
}

bool ResurrectionManager::IsUseResurrection() const { return _isUseResurrection && Configs::ResurrectionFeature; }

int32_t ResurrectionManager::CountToken() const { return _saveData ? _saveData->TokenResurrection() : 0; }

bool ResurrectionManager::IsPossibly() const {
    return IsUseResurrection() && (CountToken() > 0 || (_adManager && _adManager->IsRewardReady()));
}

void ResurrectionManager::AddRespawnTokens(int32_t token) {
    if (!_saveData) {
        Log::Error("ResurrectionSaveData isn't loaded!!!");
        return;
    }
    // Added in 64 bits so the range can be tested: 2147483647 + 1 gives 2147483648, which is
    // rejected instead of wrapping. With 3 tokens, adding -5 gives -2 and the balance stays 3.
    const int64_t next = static_cast<int64_t>(_saveData->TokenResurrection()) + token;
    if (next >= 0 && next <= INT32_MAX) _saveData->SetTokenResurrection(static_cast<int32_t>(next));
    if (_saveManager) _saveManager->ForceSave();
}

void ResurrectionManager::Resurrect() {
    // Cleared before the calls below, so a repeated request made from them does not find the old
    // chance open.
    _isUseResurrection = false;
    if (_gameManager) _gameManager->RestartLastLevel();
    _eventManager->Send<Event::ResurrectionEvent>();
}

bool ResurrectionManager::TryUseToken() {
    if (!_saveData || CountToken() <= 0) return false;
    // One resurrection per session: a second press on the offer spends nothing.
    if (!IsUseResurrection() || _adPending) return false;
    // The token is spent and saved before the level restarts, so a kill during the restart does
    // not hand it back.
    _saveData->SetTokenResurrection(CountToken() - 1);
    if (_saveManager) _saveManager->ForceSave();
    Resurrect();
    return true;
}

bool ResurrectionManager::TryUseAdReward() {
    if (!_adManager || !_adManager->IsRewardReady()) return false;
    if (!IsUseResurrection() || _adPending) return false;
    // Set before the ad is requested, so a callback that comes during the call clears it
    // afterwards and not too early.
    _adPending = true;
    _adManager->TryShowReward(
        "Resurrection",
        [this](const std::string&) {
            _adPending = false;
            // Tested again because the ad takes time, and the chance or the feature switch may
            // have changed meanwhile.
            if (!IsUseResurrection()) return;
            _isUseAdResurrectionInGame = true;
            Resurrect();
            // The watched ad itself is announced by the ad service, once.
        },
        [this](const std::string&) { _adPending = false; });
    // True means the ad was requested; the resurrection itself waits for the success callback.
    return true;
}

}  // namespace Kerfuzz::Resurrection
