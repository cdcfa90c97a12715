/*
 * Runs interstitial and rewarded ads over the ad network and reports their outcomes to the game.
 * Start hooks the initialisation event and starts the SDK; the event either sets up both ad kinds
 * or asks for consent, after which ShowGDPR does the setup. Setup installs the listeners before
 * the first load, and later loads follow a failed load or an ended or failed show. A rewarded show
 * holds its callbacks and placement until FinishRewarded hands them the outcome. The listeners
 * capture the component, so OnDestroy has to detach them before it goes.
 */
#include "monetisation/AdWrapper.h"

#include "monetisation/AdOverlay.h"

#include "core/DeploymentSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/render/Render.h"
#include "engine/routines/Routines.h"

namespace Kerfuzz::Ad {

using Engine::Platform::AdNetwork;

std::string AdWrapperConfig::SdkKey() { return DeploymentSettings::Get("AdSdkKey"); }
std::string AdWrapperConfig::InterstitialAdUnitId() { return DeploymentSettings::Get("InterstitialAdUnitId"); }
std::string AdWrapperConfig::RewardedAdUnitId() { return DeploymentSettings::Get("RewardedAdUnitId"); }

void AdWrapperAndroidIOS::Start() {
    _interstitialUnit = AdWrapperConfig::InterstitialAdUnitId();
    _rewardedUnit = AdWrapperConfig::RewardedAdUnitId();
    if (_interstitialUnit.empty() || _rewardedUnit.empty())
        Engine::Log::Warning("Ad unit ids are not set (InterstitialAdUnitId, RewardedAdUnitId)");
    AdNetwork& network = AdNetwork::Instance();
    // The network's outcomes for this run; draws from the game's seeded generator so a run repeats.
    Engine::Platform::AdNetworkSettings settings;
    std::string error;
    if (!Engine::Platform::AdNetworkSettings::Parse(DeploymentSettings::Get("AdNetwork"), settings, error))
        Engine::Log::Error("AdNetwork setting: {0}; the defaults are used", error);
    network.Configure(settings, Engine::Random::Generator()(), Engine::Render::MainWindow() == nullptr);

    // The ad's own screen, above everything and kept across scene loads.
    if (const Engine::Prefab overlay = Engine::Prefab::Load(AdOverlay::PREFAB); overlay.valid())
        if (Engine::GameObject* go = Engine::Instantiate(overlay)) Engine::SceneManager::DontDestroyOnLoad(*go);

    // Set before InitializeSdk, so the handler is in place even if the event is raised within that
    // call.
    network.OnSdkInitializedEvent = [this](const Engine::Platform::SdkConfiguration& c) { OnSdkInitialized(c); };
    network.SetSdkKey(AdWrapperConfig::SdkKey());
    network.InitializeSdk();
}

AdWrapperAndroidIOS::~AdWrapperAndroidIOS() {
    // Cleared only if it still points here, since CreateWrapper may have put a newer wrapper in
    // its place.
    if (AdWrapper::_instance == this) AdWrapper::_instance = nullptr;
    OnDestroy();  // an engine reset may drop the object without its destroy call
}

// Can run twice, once as the destroy call and again from the destructor; the second pass finds the
// set-up flags already false. Stopping the routines keeps a waiting ReloadLater from resuming on a
// dead object.
void AdWrapperAndroidIOS::OnDestroy() {
    Engine::Routines::StopAll(this);
    AdNetwork& network = AdNetwork::Instance();
    network.OnSdkInitializedEvent = {};
    if (_interstitialSetUp) network.Interstitial = {};
    if (_rewardedSetUp) network.Rewarded = {};
    _interstitialSetUp = _rewardedSetUp = false;
}

void AdWrapperAndroidIOS::OnSdkInitialized(const Engine::Platform::SdkConfiguration& configuration) {
    const bool applies = configuration.ConsentDialogState == Engine::Platform::ConsentDialogState::Applies;
    // With consent required and no stored 1, nothing is loaded here: the setup waits for ShowGDPR.
    if (!applies || Engine::PreferencesStore::Instance().GetInt("GDPR_Accepted") == 1) {
        SetUpInterstitial();
        SetUpRewarded();
        return;
    }
    _onOpenGDPR();
}

void AdWrapperAndroidIOS::ShowGDPR(bool success) {
    // Passed on before the setup, so the first load already runs with the player's answer. A
    // refusal still sets up both ad kinds.
    AdNetwork::Instance().SetHasUserConsent(success);
    SetUpInterstitial();
    SetUpRewarded();
}

void AdWrapperAndroidIOS::SetUpInterstitial() {
    // A second ShowGDPR, or one after the setup from OnSdkInitialized, must not request another
    // load.
    if (_interstitialSetUp) return;
    _interstitialSetUp = true;
    AdNetwork::Listener& l = AdNetwork::Instance().Interstitial;
    l.OnAdLoaded = [](const std::string&) {};
    l.OnAdDisplayed = [](const std::string&) {};
    // Retries repeat, RELOAD_DELAY seconds after each failure, until a load succeeds.
    l.OnAdLoadFailed = [this](const std::string&, int) { Engine::Routines::Start(this, ReloadLater(false), "AdReload"); };
    l.OnAdDisplayFailed = [this](const std::string&, int code) {
        LoadInterstitial();
        _onShowInterstitial(false);
        Engine::Log::Error("Interstitial failed to display, error code {0}", code);
    };
    l.OnAdHidden = [this](const std::string&) {
        LoadInterstitial();
        _onShowInterstitial(true);
    };
    l.OnAdClicked = [this](const std::string&) { _isCleckLastAd = true; };
    LoadInterstitial();
}

void AdWrapperAndroidIOS::SetUpRewarded() {
    if (_rewardedSetUp) return;
    _rewardedSetUp = true;
    AdNetwork::Listener& l = AdNetwork::Instance().Rewarded;
    l.OnAdLoaded = [this](const std::string&) { _onRewardLoaded(); };
    l.OnAdLoadFailed = [this](const std::string&, int code) {
        Engine::Routines::Start(this, ReloadLater(true), "AdReload");
        Engine::Log::Error("Rewarded ad failed to load, error code {0}", code);
    };
    l.OnAdDisplayed = [](const std::string&) {};
    l.OnAdClicked = [this](const std::string&) { _isCleckLastAd = true; };
    // Only noted here; OnAdHidden decides the outcome, so the reward has to be reported before the
    // ad closes.
    l.OnAdReceivedReward = [this](const std::string&, const std::string&, int) { _isWatchReward = true; };
    l.OnAdHidden = [this](const std::string&) { FinishRewarded(_isWatchReward); };
    l.OnAdDisplayFailed = [this](const std::string&, int code) {
        FinishRewarded(false);
        Engine::Log::Error("Rewarded ad failed to display, error code {0}", code);
    };
    LoadRewarded();
}

void AdWrapperAndroidIOS::FinishRewarded(bool rewarded) {
    // Taken out first: a callback may start the next ad.
    auto success = std::move(_callbackSuccess);
    auto failure = std::move(_callbackFailure);
    const std::string placement = std::move(_curPlacement);
    // A moved-from function or string has an unspecified value, so all three are emptied
    // explicitly.
    _callbackSuccess = {};
    _callbackFailure = {};
    _curPlacement.clear();
    // Has to be false before the delegate and callback run, or a TryShowRewardedAd from inside
    // them would return at once. For a hidden ad with the reward noted, the order is load,
    // delegate with true, then the success callback.
    _rewardedShowing = false;
    LoadRewarded();
    _onShowRewardedAd(rewarded, placement);
    if (rewarded) {
        if (success) success(placement);
    } else if (failure) {
        failure(placement);
    }
}

void AdWrapperAndroidIOS::LoadInterstitial() { AdNetwork::Instance().LoadInterstitial(_interstitialUnit); }
void AdWrapperAndroidIOS::LoadRewarded() { AdNetwork::Instance().LoadRewardedAd(_rewardedUnit); }

Engine::Routine AdWrapperAndroidIOS::ReloadLater(bool rewarded) {
    co_await Engine::WaitForSecondsRealtime{RELOAD_DELAY};
    if (rewarded) LoadRewarded();
    else LoadInterstitial();
}

bool AdWrapperAndroidIOS::IsReadyInterstitial() const {
    return _interstitialSetUp && AdNetwork::Instance().IsInterstitialReady(_interstitialUnit);
}

bool AdWrapperAndroidIOS::IsRewardedAdReady() const {
    return _rewardedSetUp && !_rewardedShowing && AdNetwork::Instance().IsRewardedAdReady(_rewardedUnit);
}

void AdWrapperAndroidIOS::TryShowInterstitial(const std::string& placement) {
    // Reset even when no ad is ready, so IsCleckLastAd then reads false. In that case the delegate
    // is not raised.
    _isCleckLastAd = false;
    if (!IsReadyInterstitial()) return;
    AdNetwork::Instance().ShowInterstitial(_interstitialUnit, placement);
}

void AdWrapperAndroidIOS::TryShowRewardedAd(const std::string& placement,
                                           std::function<void(const std::string&)> callbackSuccess,
                                           std::function<void(const std::string&)> callbackFailure) {
    // A rewarded ad on screen keeps its own callbacks; a second show is refused as not ready.
    if (_rewardedShowing) return;
    _isCleckLastAd = false;
    _isWatchReward = false;
    // When no ad is ready, neither callback is kept or called.
    if (!IsRewardedAdReady()) return;
    _callbackSuccess = std::move(callbackSuccess);
    _callbackFailure = std::move(callbackFailure);
    _curPlacement = placement;
    // The callbacks, placement and flag are stored before the show call, so an outcome reported
    // within it finds them.
    _rewardedShowing = true;
    AdNetwork::Instance().ShowRewardedAd(_rewardedUnit, placement);
}

IAdWrapper& AdWrapper::Instanse() {
    if (!_instance) CreateWrapper();
    return *_instance;
}

IAdWrapper& AdWrapper::CreateWrapper() {
    Engine::GameObject& go = Engine::GameObject::Create("AdWrapper");
    Engine::SceneManager::DontDestroyOnLoad(go);
    // A non-owning pointer: the scene object holds the component, whose destructor clears it.
    _instance = &go.AddComponent<AdWrapperAndroidIOS>();
    return *_instance;
}

void AdWrapper::Reset() { _instance = nullptr; }

}  // namespace Kerfuzz::Ad
