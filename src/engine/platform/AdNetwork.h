#pragma once
// Stand-in for the ad-mediation SDK. It behaves as one does for the game: it initialises after a
// latency and says whether a consent dialog applies; loads answer after a latency, filled by the
// fill rate or failed with a code; loaded ads expire; a shown ad reports displayed, clicked, the
// reward (rewarded ads, always before hidden) and hidden, or a display failure. Every answer reaches
// the game on the main thread at the start of a frame, never inside the call that caused it.
// Headless (or with auto=1) an ad ends by itself after its duration, or earlier by the close-early
// chance; otherwise the viewer ends it through CloseAd (the overlay's close button).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Engine::Platform {

enum class ConsentDialogState { DoesNotApply = 0, Applies = 1, Unknown = 2 };

struct SdkConfiguration {
    Platform::ConsentDialogState ConsentDialogState = Platform::ConsentDialogState::DoesNotApply;
};

enum class AdFormat { Interstitial, Rewarded };

/// Outcomes of the stand-in, set by the deployment setting AdNetwork ("fill=0.5,latency=1,...").
struct AdNetworkSettings {
    double fill = 1.0;         ///< chance that a load is filled
    double latency = 0.5;      ///< seconds until initialisation or a load answers
    double close = 0.0;        ///< chance that the viewer closes an ad before its end (no reward)
    double click = 0.0;        ///< chance that the viewer clicks an ad
    double displayFail = 0.0;  ///< chance that showing a loaded ad fails
    double duration = 3.0;     ///< seconds an ad runs (the overlay's countdown)
    double expiry = 3600.0;    ///< seconds a loaded ad stays showable
    bool consent = false;      ///< the consent dialog applies to this player
    int autoClose = -1;        ///< 1: ads end by themselves; 0: the viewer closes them; -1: by headless or not

    /// Reads "name=value" pairs separated by commas; false with `error` (and `out` unchanged) on a
    /// bad name or value (chances outside 0..1, negative times).
    static bool Parse(const std::string& text, AdNetworkSettings& out, std::string& error);
    std::string ToString() const;
};

class AdNetwork {
public:
    // Error codes of the failure notifications.
    static constexpr int kNoFill = 204;
    static constexpr int kNotInitialized = -1;
    static constexpr int kAdExpired = -5;  ///< a loaded ad expired (reported as a failed load)
    static constexpr int kNotReady = -24;  ///< show without a loaded ad
    static constexpr int kAlreadyShowing = -23;
    static constexpr int kDisplayFailed = -4205;

    /// Notifications of one ad format; each takes the ad unit id first.
    struct Listener {
        std::function<void(const std::string&)> OnAdLoaded;
        std::function<void(const std::string&, int)> OnAdLoadFailed;
        std::function<void(const std::string&, int)> OnAdDisplayFailed;
        std::function<void(const std::string&)> OnAdDisplayed;
        std::function<void(const std::string&)> OnAdClicked;
        std::function<void(const std::string&)> OnAdHidden;
        /// Rewarded only: unit, reward label, amount.
        std::function<void(const std::string&, const std::string&, int)> OnAdReceivedReward;
    };

    /// The ad shown now, for the overlay.
    struct ShownAd {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnit;
        std::string placement;
        double startedAt = 0;
        double endsAt = 0;
        double closesAt = -1;  ///< ends by itself at this time (<0: waits for CloseAd)
        bool rewardGranted = false;
        bool clickPending = false;
    };

    static AdNetwork& Instance();
    /// A fresh network (tests): nothing initialised, loaded or queued, default settings.
    static void Reset();

    /// Sets the outcomes and seeds their random draws. `headless` decides autoClose = -1.
    void Configure(const AdNetworkSettings& settings, uint64_t seed, bool headless);
    const AdNetworkSettings& Settings() const { return settings_; }

    // ---- the SDK's calls ----
    std::function<void(const SdkConfiguration&)> OnSdkInitializedEvent;
    Listener Interstitial;
    Listener Rewarded;

    void SetSdkKey(const std::string& key) { sdkKey_ = key; }
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    void SetHasUserConsent(bool consent) { consent_ = consent; }
    bool HasUserConsent() const { return consent_; }

    void LoadInterstitial(const std::string& adUnit) { Load(AdFormat::Interstitial, adUnit); }
    bool IsInterstitialReady(const std::string& adUnit) const { return IsReady(AdFormat::Interstitial, adUnit); }
    void ShowInterstitial(const std::string& adUnit, const std::string& placement) {
        Show(AdFormat::Interstitial, adUnit, placement);
    }
    void LoadRewardedAd(const std::string& adUnit) { Load(AdFormat::Rewarded, adUnit); }
    bool IsRewardedAdReady(const std::string& adUnit) const { return IsReady(AdFormat::Rewarded, adUnit); }
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
        Show(AdFormat::Rewarded, adUnit, placement);
    }

    // ---- the viewer (the overlay) ----
    /// The ad on screen, or null.
    const ShownAd* Current() const { return shown_ ? &*shown_ : nullptr; }
    /// Seconds until the ad has run its duration (0 once it has).
    double SecondsLeft() const;
    /// The viewer closes the ad; before its end a rewarded ad grants nothing.
    void CloseAd();
    void ClickAd();

    /// Loads asked for so far, per format (tests and `kerfuzz config`).
    int LoadRequests(AdFormat format) const { return loads_[static_cast<int>(format)]; }
    /// Delivers what is due: queued answers, finished loads, expiries, ads that end. Runs at the start
    /// of each frame (installed by InitializeSdk); tests may call it.
    void Pump();

private:
    enum class UnitState { Idle, Loading, Loaded };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        double at = 0;  // Loading: when the answer comes; Loaded: when the ad expires
    };

    void Load(AdFormat format, const std::string& adUnit);
    bool IsReady(AdFormat format, const std::string& adUnit) const;
    void Show(AdFormat format, const std::string& adUnit, const std::string& placement);
    void Post(std::function<void()> answer) { queue_.push_back(std::move(answer)); }
    Listener& ListenerOf(AdFormat format) { return format == AdFormat::Rewarded ? Rewarded : Interstitial; }
    bool Roll(double chance);
    void EnsureHook();
    static double Now();

    AdNetworkSettings settings_;
    bool headless_ = true;
    std::mt19937_64 random_{1};
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    double initializedAt_ = 0;
    bool consent_ = false;
    // Keyed by format and ad unit id: the two formats never share a unit.
    std::map<std::pair<AdFormat, std::string>, Unit> units_;
    std::optional<ShownAd> shown_;
    std::vector<std::function<void()>> queue_;
    int loads_[2] = {0, 0};
    std::shared_ptr<int> hookToken_;
};

}  // namespace Engine::Platform
