#pragma once
// Advertisements. For now the moments the game flow offers an interstitial are counted and logged;
// the ad network and its rules arrive with the ads themselves.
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

private:
    int _interstitialRequests = 0;
};

}  // namespace Kerfuzz::Ad
