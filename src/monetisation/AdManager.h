#pragma once
// Advertisements. For now the moments the game flow offers an interstitial are counted and logged;
// the ad network and its rules arrive with the ads themselves.
#include <functional>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace Kerfuzz::Ad {

class AdManager : public Engine::IInitializable {
public:
    void Inject(Engine::Container&) {}
    void Initialize() override;
    /// Shows an interstitial when the ad rules allow; returns whether one was shown.
    bool TryShowInterstitial();
    int InterstitialRequests() const { return _interstitialRequests; }
    /// A rewarded ad is loaded and may be shown. No ad network is wired yet, so none is ever ready.
    bool IsRewardReady() const { return false; }
    /// Shows a rewarded ad for `placement`; `onFinish` runs when it was watched to its reward, `onFall`
    /// when it could not be shown. Either may be empty.
    void TryShowReward(const std::string& placement, std::function<void(const std::string&)> onFinish,
                       std::function<void(const std::string&)> onFall);

private:
    int _interstitialRequests = 0;
};

}  // namespace Kerfuzz::Ad
