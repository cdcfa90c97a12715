#pragma once
// Decides whether an ad may show and asks the ad wrapper to show it: interstitials between rounds
// under a cool-down on trusted time, rewarded ads with their rewards, the daily soft-money gift with
// its refill timer, ads switched off for good by the no-ads purchase, the consent relay, and the
// analytics of every ad. Nothing else talks to the ad SDK.
#include <memory>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"
#include "monetisation/AdConfig.h"
#include "monetisation/IAdWrapper.h"

class EventManager;
struct AdConfigsLoadedEvent;

namespace IAP {
class InAppManager;
}
namespace Kerfuzz::Save {
class SaveManager;
class AdSaveData;
}  // namespace Kerfuzz::Save
namespace Kerfuzz::TimeUtils {
class TimeManager;
class Timer;
}  // namespace Kerfuzz::TimeUtils
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Analytics {
class AnalyticDataManager;
}

namespace Kerfuzz::Ad {

class AdManager : public Engine::IInitializable, public Engine::IDisposable {
public:
    static constexpr const char* INTERSTITIAL_PLACEMENT = "BetweenRounds";
    static constexpr const char* SOFT_REWARD_PLACEMENT = "SoftReward";
    static constexpr const char* NO_ADS_PRODUCT = "noads";

    AdManager() = default;
    ~AdManager() override;
    /// Lets go of the wrapper while it still exists (scene objects go before the services do).
    void Dispose() override;
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    void Inject(Engine::Container& c);
    void Initialize() override;

    bool IsAdOn() const;
    bool IsInterstitialReady() const;
    bool IsRewardReady() const;
    bool IsSoftRewardReady() const;
    int GetCoutSoftAdReward() const { return _adConfig ? _adConfig->CountSoftRewardAd : 0; }

    /// Offered by the game flow between levels and on the way back to the menu.
    void TryShowInterstitial();
    /// `onFinish` when the ad paid its reward, else `onFall`; both take the placement and may be empty.
    void TryShowReward(const std::string& placement, std::function<void(const std::string&)> onFinish,
                       std::function<void(const std::string&)> onFall);
    void SetAdOff();
    void TryRestoreNoAds();
    void ShowRewardSoft();
    void GetRewardSoft();
    /// (Re)starts the interstitial cool-down.
    void TryBlockInterstitial();

    // Wrapper callbacks.
    void OnRewardLoaded();
    void OnShowInterstitial(bool isShow);
    void OnShowRewardedAd(bool isShow, const std::string& placement);
    void OnOpenGDPC();

    /// The SDK asked for consent and the player hasn't given it yet; the consent window checks this
    /// when it appears, so a request sent before it existed is not lost.
    bool IsGDPRRequested() const { return _gdprRequested; }

    /// The wrapper in use (none while the ad feature is off). Tests may set their own before Initialize.
    IAdWrapper* Wrapper() const { return _adWrapper; }
    void SetWrapper(IAdWrapper* wrapper) { _adWrapper = wrapper; }
    /// The gift's refill timer (none until first needed).
    const TimeUtils::Timer* SoftRewardTimer() const { return _timerUpdateRewardSoft.get(); }
    /// The settings in force (offline values, overwritten by the online sheet).
    const AdConfig& Config() const { return *_adConfig; }

    void OnDateTimeSettingEvent();
    void OnAdConfigsLoaded(AdConfigsLoadedEvent& e);
    void OnPrivacyAccept();

private:
    void InitRenewalRewardSoft();
    void RenewalRewardSoft();
    void OnRenewalRewardSoft() { RenewalRewardSoft(); }
    void ReportAvailable(const char* adType, const std::string& placement, bool ready);
    void ReportStarted(const char* adType, const std::string& placement);
    void ReportWatch(const char* adType, const std::string& placement, const char* result);
    Engine::Routine WatchReport(const char* adType, std::string placement, bool rewarded, bool failed);
    Engine::Routine Cooldown();

    Save::SaveManager* _saveManager = nullptr;
    TimeUtils::TimeManager* _timeManager = nullptr;
    AdConfig* _adConfig = nullptr;
    EventManager* _eventManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
    IAP::InAppManager* _inapp_manager = nullptr;
    Analytics::AnalyticDataManager* _analyticDataManager = nullptr;
    Engine::Container* _container = nullptr;

    Save::AdSaveData* _adSaveData = nullptr;
    IAdWrapper* _adWrapper = nullptr;
    uint64_t _wrapperObjectId = 0;  // the wrapper component this service created, 0 for one handed in
    std::unique_ptr<TimeUtils::Timer> _timerUpdateRewardSoft;
    bool _isShowInterstitial = true;
    Engine::RoutineId _coroutineInterstitial;
    Engine::RoutineId _cooldownRoutine;
    bool _initialized = false;
    bool _gdprRequested = false;
    int _wrapperHandlers[4] = {0, 0, 0, 0};
};

}  // namespace Kerfuzz::Ad
