/*
 * Decides when the rate-us prompt is due and records the player's answer. OnFinishLevel counts
 * wins and raises a flag that callers read through IsNeedShow; OpenPage, Cancel and Close lower
 * it, force a save and send RateUsDecisionEvent. The acceptance and the last decline live in the
 * save data, while the win count is kept in memory and starts at zero in each run.
 */
#include "monetisation/RateUsManager.h"

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/RateUsConfig.h"
#include "monetisation/RateUsOnlineConfig.h"
#include "monetisation/RateUsSaveData.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"

namespace Kerfuzz::RateUs {

void RateUsManager::Inject(Engine::Container& c) {
    _saveManager = &c.Resolve<Save::SaveManager>();
    _eventManager = &c.Resolve<EventManager>();
    _analyticDataManager = &c.Resolve<Analytics::AnalyticDataManager>();
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
    _config = &c.Resolve<RateUsConfig>();
}

void RateUsManager::Initialize() {
    _saveData = _saveManager->GetSaveData<Save::RateUsSaveData>();
    // A player who accepted in an earlier run needs no counting. Accepting during this run leaves
    // the subscription in place, which is why OnFinishLevel tests the flag too.
    if (_saveData && !_saveData->IsRateUsAccept) _eventManager->Subscribe<Event::FinishLevel>(this, &RateUsManager::OnFinishLevel);
    _eventManager->Subscribe<RateUsConfigsLoadedEvent>(this, &RateUsManager::OnConfigsLoaded);
    Engine::Log::Info("RateUsManager initialized");
}

bool RateUsManager::IsRateUsHide() const { return _saveData && _saveData->IsRateUsAccept; }

void RateUsManager::OnConfigsLoaded(RateUsConfigsLoadedEvent& e) {
    if (!e.Success || !e.RateUsOnlineConfig) return;
    // Only what the sheet really gave replaces an offline value.
    if (e.RateUsOnlineConfig->IsFilled("Cooldown")) _config->Cooldown = e.RateUsOnlineConfig->Cooldown;
    // Written into the config object held by the container, so the new limit applies from the next
    // finished level.
    if (e.RateUsOnlineConfig->IsFilled("Count_Level")) _config->CountLevel = e.RateUsOnlineConfig->CountLevel;
}

void RateUsManager::OnFinishLevel(Event::FinishLevel& e) {
    if (!e.IsWin || !_saveData || _saveData->IsRateUsAccept) return;
    // With a cool-down of 259200 seconds, a decline on Monday at noon makes wins before Thursday
    // noon count for nothing; they are not added later either.
    if (_saveData->DateShow.AddSeconds(_config->Cooldown) > _timeManager->GetDateTime()) return;
    ++_countLevel;
    // With CountLevel 2 the first win gives 1 and the second raises the flag. The >= also covers a
    // limit that the sheet lowered below the current count.
    if (_countLevel >= _config->CountLevel) _isNeedShow = true;
}

void RateUsManager::OpenPage() {
    _isNeedShow = false;
    if (_saveData) _saveData->IsRateUsAccept = true;
    // Saved before the store page opens, so the answer is kept if the game is closed while the
    // player is away.
    _saveManager->ForceSave();
    Analytics::AppMetricaWrapper::RateUs("new_player", 5);
    Engine::Platform::UrlOpener::Open(DeploymentSettings::Get("StorePageUrl"));
    _eventManager->Send<Event::RateUsDecisionEvent>();
}

// Cancel and Close start the same cool-down and differ in the reported result alone: 1 here, 0 for
// Close.
void RateUsManager::Cancel() { Decline(1); }
void RateUsManager::Close() { Decline(0); }

void RateUsManager::Decline(int rateResult) {
    _countLevel = 0;
    _isNeedShow = false;
    if (_saveData) _saveData->DateShow = _timeManager->GetDateTime();
    _saveManager->ForceSave();
    _eventManager->Send<Event::RateUsDecisionEvent>();
    Analytics::AppMetricaWrapper::RateUs("new_player", rateResult);
}

}  // namespace Kerfuzz::RateUs
