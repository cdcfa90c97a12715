/*
 * Stands between the game and the ad wrapper: a request passes the readiness checks, goes to the
 * wrapper, and comes back through callbacks that send events, start the cool-down and report the
 * outcome. Inject must run before Initialize, which loads the saved ad state and connects the
 * store, the wrapper and the clock events. The saved state holds two separate things, the no-ads
 * switch and the soft-money gift, and each change to them made here is saved at once. Waiting is
 * done by routines owned by this object, which Dispose stops.
 */
#include "monetisation/AdManager.h"

#include <cmath>

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "monetisation/AdOnlineConfig.h"
#include "monetisation/AdSaveData.h"
#include "monetisation/AdWrapper.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/TimeManager.h"
#include "progression/Timer.h"

namespace Kerfuzz::Ad {

using Analytics::AppMetricaWrapper;

AdManager::~AdManager() { Dispose(); }

void AdManager::Dispose() {
    // Routines go first because they use this object and the wrapper pointer, which is cleared
    // below. A second call, as from the destructor, finds no wrapper and skips the handlers.
    Engine::Routines::StopAll(this);
    // A wrapper of our own making is a scene object that the engine's reset may have destroyed first.
    if (_adWrapper && (!_wrapperObjectId || Engine::World::Get().IsAlive(_wrapperObjectId))) {
        _adWrapper->OnRewardLoaded().Remove(_wrapperHandlers[0]);
        _adWrapper->OnShowInterstitial().Remove(_wrapperHandlers[1]);
        _adWrapper->OnShowRewardedAd().Remove(_wrapperHandlers[2]);
        _adWrapper->OnOpenGDPR().Remove(_wrapperHandlers[3]);
    }
    _adWrapper = nullptr;
}

void AdManager::Inject(Engine::Container& c) {
    // The container is kept because the gift's timer is only created when first needed.
    _container = &c;
    _saveManager = &c.Resolve<Save::SaveManager>();
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
    _adConfig = &c.Resolve<AdConfig>();
    _eventManager = &c.Resolve<EventManager>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _inapp_manager = &c.Resolve<IAP::InAppManager>();
    _analyticDataManager = &c.Resolve<Analytics::AnalyticDataManager>();
}

void AdManager::Initialize() {
    if (_initialized) return;  // subscriptions and the wrapper are made once
    _initialized = true;
    _adSaveData = _saveManager->GetSaveData<Save::AdSaveData>();
    // A paid no-ads purchase switches ads off even when nobody waits for it (re-delivered at a start).
    _inapp_manager->RegisterDelivery(NO_ADS_PRODUCT, [this](const IAP::StoreProduct&) { SetAdOff(); });
    // If the store is already up, its end-of-init event has passed and waiting for it would miss
    // the purchase, so the check runs now.
    if (_inapp_manager->IsInitialized()) TryRestoreNoAds();
    else _eventManager->Subscribe<IAP::OnStoreEndInit>(this, &AdManager::TryRestoreNoAds);
    _eventManager->Subscribe<IAP::OnRestorePurchases>(this, &AdManager::TryRestoreNoAds);
    // The purchase handling above works even with the ad feature off; the wrapper, the gift and
    // the online settings don't take part then.
    if (!Configs::AdFeature) return;

    if (!_adWrapper) {
        _adWrapper = &AdWrapper::CreateWrapper();
        // The id lets Dispose ask the world whether the object still exists without touching the
        // pointer. It stays 0 for a wrapper that is no component.
        if (auto* c = dynamic_cast<Engine::Component*>(_adWrapper)) _wrapperObjectId = c->id();
    }
    // The slot numbers must match those in Dispose, where each id is removed from its own event.
    _wrapperHandlers[0] = _adWrapper->OnRewardLoaded().Add([this] { OnRewardLoaded(); });
    _wrapperHandlers[1] = _adWrapper->OnShowInterstitial().Add([this](bool isShow) { OnShowInterstitial(isShow); });
    _wrapperHandlers[2] = _adWrapper->OnShowRewardedAd().Add(
        [this](bool isShow, const std::string& placement) { OnShowRewardedAd(isShow, placement); });
    _wrapperHandlers[3] = _adWrapper->OnOpenGDPR().Add([this] { OnOpenGDPC(); });

    _isShowInterstitial = true;
    _eventManager->Subscribe<Event::DateTimeSettingEvent>(this, &AdManager::OnDateTimeSettingEvent);
    _eventManager->Subscribe<AdConfigsLoadedEvent>(this, &AdManager::OnAdConfigsLoaded);
    _eventManager->Subscribe<Event::GDPRAcceptEvent>(this, &AdManager::OnPrivacyAccept);
    // If the time is not validated yet, DateTimeSettingEvent does this set-up later.
    if (_timeManager->IsTimeValidate()) InitRenewalRewardSoft();
    Engine::Log::Info("AdManager initialized");
}

// Ads count as on until the save data is loaded. Only interstitials ask this, so rewarded ads stay
// available after the no-ads purchase.
bool AdManager::IsAdOn() const { return !_adSaveData || _adSaveData->AdOn; }

bool AdManager::IsInterstitialReady() const {
    return Configs::AdFeature && IsAdOn() && _isShowInterstitial && _adWrapper && _adWrapper->IsReadyInterstitial();
}

bool AdManager::IsRewardReady() const { return Configs::AdFeature && _adWrapper && _adWrapper->IsRewardedAdReady(); }

bool AdManager::IsSoftRewardReady() const {
    // The refill date is compared with the time manager's clock, so no gift is offered before that
    // clock is validated.
    if (!_timeManager->IsTimeValidate()) return false;
    if (!_adSaveData || !_adSaveData->SoftRewardAd || _adSaveData->SoftRewardAd->IsReceived) return false;
    return IsRewardReady();
}

// ---- switching ads off ----

void AdManager::TryRestoreNoAds() {
    if (_inapp_manager->IsBough(NO_ADS_PRODUCT)) SetAdOff();
}

void AdManager::SetAdOff() {
    // Delivery, store start and restore can all lead here for one purchase; this check lets only
    // the first one save and send the event. The flag changes before the event, so listeners
    // already see ads as off.
    if (!_adSaveData || !_adSaveData->AdOn) return;
    _adSaveData->AdOn = false;
    _saveManager->ForceSave();
    _eventManager->Send<AdDisabled>();
}

// ---- interstitials ----

void AdManager::TryShowInterstitial() {
    // Leaving before the report keeps requests made during the cool-down out of the
    // "not_available" figures.
    if (!_isShowInterstitial) return;
    if (IsAdOn()) ReportAvailable("Interstitial", INTERSTITIAL_PLACEMENT, IsInterstitialReady());
    if (!IsInterstitialReady()) return;
    ReportStarted("Interstitial", INTERSTITIAL_PLACEMENT);
    _adWrapper->TryShowInterstitial(INTERSTITIAL_PLACEMENT);
}

void AdManager::OnShowInterstitial(bool isShow) {
    // Only one interstitial report is pending at a time: a new callback within the report's
    // five-frame wait replaces the older one.
    if (_coroutineInterstitial) Engine::Routines::Stop(_coroutineInterstitial);
    _coroutineInterstitial =
        Engine::Routines::Start(this, WatchReport("Interstitial", INTERSTITIAL_PLACEMENT, false, !isShow), "AdWatch");
    // The cool-down starts after a failed display too, not just after a shown ad.
    TryBlockInterstitial();
    if (isShow) _eventManager->Send<Event::ShowInterstitialAdEvent>();
}

void AdManager::TryBlockInterstitial() {
    // An older cool-down left running would end first and allow interstitials before the new one
    // is over.
    if (_cooldownRoutine) Engine::Routines::Stop(_cooldownRoutine);
    _cooldownRoutine = Engine::Routines::Start(this, Cooldown(), "AdCooldown");
}

Engine::Routine AdManager::Cooldown() {
    _isShowInterstitial = false;
    co_await Engine::NextFrame();
    // The end is fixed once here. With a cool-down of 30 and a clock at 12:00:00, interstitials
    // return on the first check after 12:00:30, and a setting changed meanwhile applies to the
    // next cool-down.
    const Engine::DateTime stop = _timeManager->GetDateTime().AddSeconds(_adConfig->Cooldown);
    co_await Engine::WaitUntil{[this, stop] { return _timeManager->GetDateTime() > stop; }};
    _isShowInterstitial = true;
    _cooldownRoutine = {};
}

// ---- rewarded ads ----

void AdManager::TryShowReward(const std::string& placement, std::function<void(const std::string&)> onFinish,
                              std::function<void(const std::string&)> onFall) {
    const bool ready = IsRewardReady();
    ReportAvailable("Rewarded", placement, ready);
    if (!ready) {
        if (onFall) onFall(placement);
        return;
    }
    ReportStarted("Rewarded", placement);
    auto success = [this, onFinish = std::move(onFinish)](const std::string& p) {
        if (onFinish) onFinish(p);
        // Restarts the cool-down begun at the request below, so the pause is measured from the
        // reward and the length of the ad doesn't use it up.
        TryBlockInterstitial();
    };
    _adWrapper->TryShowRewardedAd(placement, success, std::move(onFall));
    TryBlockInterstitial();
}

void AdManager::OnShowRewardedAd(bool isShow, const std::string& placement) {
    if (isShow) {
        Engine::Routines::Start(this, WatchReport("Rewarded", placement, true, false), "AdWatch");
        _eventManager->Send<Event::ShowRewardedAdEvent>();
    } else {
        // An ad that never opened has no wrapper flags to wait for, so it is reported at once.
        ReportWatch("Rewarded", placement, "canceled");
    }
}

void AdManager::OnRewardLoaded() { _eventManager->Send<Event::SoftRewardUpdateEvent>(); }

// ---- the daily soft-money gift ----

void AdManager::OnDateTimeSettingEvent() { InitRenewalRewardSoft(); }

void AdManager::InitRenewalRewardSoft() {
    if (!_adSaveData) return;
    // A save without a gift gets one that can be collected straight away. A saved gift keeps its
    // received flag and its date, and only the timer is set again.
    if (!_adSaveData->SoftRewardAd) {
        _adSaveData->SoftRewardAd = Save::SoftRewardAd{};
        RenewalRewardSoft();
        return;
    }
    // One timer for the gift: a new set-up moves it rather than adding another.
    if (!_timerUpdateRewardSoft) {
        _timerUpdateRewardSoft = _container->Resolve<TimeUtils::Timer::Factory>().Create();
        _timerUpdateRewardSoft->OnComplite = [this] { OnRenewalRewardSoft(); };
    }
    _timerUpdateRewardSoft->StartTimer(_adSaveData->SoftRewardAd->DataUpdate);
}

void AdManager::RenewalRewardSoft() {
    const float period = _adConfig->TimeUpdateSoftReward;
    // Written as a negation so that NaN is refused as well. Zero would divide by zero below, and
    // the gift is still untouched at this point.
    if (!(period > 0)) {
        Engine::Log::Error("Soft reward refill period {0} must be above 0!!!", period);
        return;
    }
    auto& gift = *_adSaveData->SoftRewardAd;
    gift.IsReceived = false;
    // Refills fall at midnight UTC plus whole periods; a first one already past moves on to the
    // next after now, so the timer never completes inside its own start.
    const Engine::DateTime midnight = _timeManager->GetDate();
    const Engine::DateTime now = _timeManager->GetDateTime();
    Engine::DateTime next = midnight.AddSeconds(period);
    if (next <= now) {
        // With a period of 3600 and the time at 05:30, 01:00 has passed; floor(19800 / 3600) + 1
        // is 6, so the next refill is 06:00. With 86400 the first try, the coming midnight,
        // already holds.
        const double periods = std::floor((now - midnight).TotalSeconds() / period) + 1;
        next = midnight.AddSeconds(periods * period);
        // Covers rounding in the division or the product that would leave the result at or before
        // now.
        if (next <= now) next = next.AddSeconds(period);
    }
    gift.DataUpdate = next;
    // The date is saved together with the cleared flag, so a restart before the refill continues
    // with the same date.
    _saveManager->ForceSave();
    if (!_timerUpdateRewardSoft) {
        _timerUpdateRewardSoft = _container->Resolve<TimeUtils::Timer::Factory>().Create();
        _timerUpdateRewardSoft->OnComplite = [this] { OnRenewalRewardSoft(); };
    }
    _timerUpdateRewardSoft->StartTimer(next);
    _eventManager->Send<Event::SoftRewardUpdateEvent>();
}

void AdManager::ShowRewardSoft() {
    if (!IsSoftRewardReady()) return;
    TryShowReward(SOFT_REWARD_PLACEMENT, [this](const std::string&) { GetRewardSoft(); }, {});
}

void AdManager::GetRewardSoft() {
    // Pays only a gift that is there: a late or repeated callback must not pay twice.
    if (!_adSaveData || !_adSaveData->SoftRewardAd || _adSaveData->SoftRewardAd->IsReceived) {
        Engine::Log::Warning("Soft reward isn't available!!!");
        return;
    }
    // Marked before the money is added, so a further call made while paying is turned away by the
    // check above.
    _adSaveData->SoftRewardAd->IsReceived = true;
    _economyManager->AddSoftMoney(_adConfig->CountSoftRewardAd);
    _saveManager->ForceSave();
    // The watched ad itself was counted when it closed.
    _eventManager->Send<Event::SoftRewardUpdateEvent>();
}

// ---- online settings and consent ----

void AdManager::OnAdConfigsLoaded(AdConfigsLoadedEvent& e) {
    if (!e.Success || !e.AdOnlineConfig) return;
    const AdOnlineConfig& online = *e.AdOnlineConfig;
    // Only what the sheet really gave replaces an offline value.
    if (online.IsFilled("Cooldown")) _adConfig->Cooldown = online.Cooldown;
    if (online.IsFilled("Reward_Soft_Count")) _adConfig->CountSoftRewardAd = online.CountSoftRewardAd;
    // Applies from the next renewal: a refill date already stored in the gift stays as it is.
    if (online.IsFilled("Reward_Soft_Cooldown")) _adConfig->TimeUpdateSoftReward = online.TimeUpdateSoftReward;
}

void AdManager::OnOpenGDPC() {
    // Set before the event, so a listener that asks IsGDPRRequested while handling it gets true.
    _gdprRequested = true;
    _eventManager->Send<Event::OpenGDPRAcceptEvent>();
}

void AdManager::OnPrivacyAccept() {
    _gdprRequested = false;
    Engine::PreferencesStore::Instance().SetInt("GDPR_Accepted", 1);
    if (_adWrapper) _adWrapper->ShowGDPR(true);
}

// ---- analytics ----

void AdManager::ReportAvailable(const char* adType, const std::string& placement, bool ready) {
    AppMetricaWrapper::VideoAdsAvailable(adType, placement, ready ? "success" : "not_available",
                                         _timeManager->IsTimeOnline());
}

void AdManager::ReportStarted(const char* adType, const std::string& placement) {
    AppMetricaWrapper::VideoAdsStarted(adType, placement, "start", _timeManager->IsTimeOnline());
}

void AdManager::ReportWatch(const char* adType, const std::string& placement, const char* result) {
    AppMetricaWrapper::VideoAdsWatch(adType, placement, result, _timeManager->IsTimeOnline(),
                                     _analyticDataManager->LastNameLevel(), _analyticDataManager->CountLevel(),
                                     _analyticDataManager->LastLevelRandom());
}

// The placement is taken by value because the routine outlives the caller's string. The first
// matching result wins: a rewarded ad closed without its reward is "canceled" even if it was
// clicked.
Engine::Routine AdManager::WatchReport(const char* adType, std::string placement, bool rewarded, bool failed) {
    co_await Engine::WaitFrames(5);
    const char* result = "watched";
    if (failed) result = "failed";  // a display failure is not a watched ad
    else if (rewarded && !_adWrapper->IsWatchReward()) result = "canceled";
    else if (_adWrapper->IsCleckLastAd()) result = "clicked";
    ReportWatch(adType, placement, result);
    // Clears the id so that the next interstitial doesn't try to stop a finished routine. Rewarded
    // reports aren't tracked and must leave it alone.
    if (!rewarded) _coroutineInterstitial = {};
}

}  // namespace Kerfuzz::Ad
