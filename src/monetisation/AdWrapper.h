#pragma once
// The ad SDK behind IAdWrapper: AdWrapperAndroidIOS, a component on a scene object that outlives
// scene loads, over the ad network (Engine::Platform::AdNetwork); AdWrapper, the access point that
// creates it. The SDK key and ad unit ids are deployment settings (AdSdkKey, InterstitialAdUnitId,
// RewardedAdUnitId); the network's outcomes come from the AdNetwork setting.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"
#include "monetisation/IAdWrapper.h"

namespace Engine::Platform {
struct SdkConfiguration;
}

namespace Kerfuzz::Ad {

/// The SDK key and ad unit ids of this deployment.
struct AdWrapperConfig {
    static std::string SdkKey();
    static std::string InterstitialAdUnitId();
    static std::string RewardedAdUnitId();
};

class AdWrapperAndroidIOS : public Engine::Component, public IAdWrapper {
public:
    /// Seconds before a failed load is tried again.
    static constexpr float RELOAD_DELAY = 3.0f;

    std::string_view TypeName() const override { return "AdWrapperAndroidIOS"; }
    ~AdWrapperAndroidIOS() override;
    void Start() override;
    void OnDestroy() override;

    bool IsReadyInterstitial() const override;
    bool IsRewardedAdReady() const override;
    bool IsCleckLastAd() const override { return _isCleckLastAd; }
    bool IsWatchReward() const override { return _isWatchReward; }
    Delegate<bool>& OnShowInterstitial() override { return _onShowInterstitial; }
    Delegate<bool, const std::string&>& OnShowRewardedAd() override { return _onShowRewardedAd; }
    Delegate<>& OnRewardLoaded() override { return _onRewardLoaded; }
    Delegate<>& OnOpenGDPR() override { return _onOpenGDPR; }
    void TryShowInterstitial(const std::string& placement) override;
    void TryShowRewardedAd(const std::string& placement, std::function<void(const std::string&)> callbackSuccess,
                           std::function<void(const std::string&)> callbackFailure) override;
    void ShowGDPR(bool success) override;

    /// A rewarded ad is on screen (its callbacks are held).
    bool IsShowingRewarded() const { return _rewardedShowing; }

private:
    void OnSdkInitialized(const Engine::Platform::SdkConfiguration& configuration);
    void SetUpInterstitial();
    void SetUpRewarded();
    void LoadInterstitial();
    void LoadRewarded();
    void FinishRewarded(bool rewarded);
    Engine::Routine ReloadLater(bool rewarded);

    std::function<void(const std::string&)> _callbackSuccess;
    std::function<void(const std::string&)> _callbackFailure;
    std::string _curPlacement;
    bool _isCleckLastAd = false;
    bool _isWatchReward = false;
    bool _rewardedShowing = false;
    bool _interstitialSetUp = false;
    bool _rewardedSetUp = false;
    std::string _interstitialUnit;
    std::string _rewardedUnit;
    Delegate<bool> _onShowInterstitial;
    Delegate<bool, const std::string&> _onShowRewardedAd;
    Delegate<> _onRewardLoaded;
    Delegate<> _onOpenGDPR;
};

class AdWrapper {
public:
    /// The wrapper, created first when there is none.
    static IAdWrapper& Instanse();
    /// A new scene object "AdWrapper" that survives scene loads, with the SDK wrapper on it.
    static IAdWrapper& CreateWrapper();
    /// Forgets the instance (tests; its object goes with the scenes).
    static void Reset();
    /// The instance, or null once its object is gone (it goes with the scenes, before the services).
    static IAdWrapper* Current() { return _instance; }

private:
    friend class AdWrapperAndroidIOS;
    static inline IAdWrapper* _instance = nullptr;
};

}  // namespace Kerfuzz::Ad
