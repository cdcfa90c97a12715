#include "monetisation/AdManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Ad {

void AdManager::Initialize() { Engine::Log::Info("AdManager initialized"); }

bool AdManager::TryShowInterstitial() {
    ++_interstitialRequests;
    Engine::Log::Info("Interstitial requested (no ad network yet)");
    return false;
}

void AdManager::TryShowReward(const std::string& placement, std::function<void(const std::string&)>,
                              std::function<void(const std::string&)> onFall) {
    Engine::Log::Info("Rewarded ad requested for {0} (no ad network yet)", placement);
    if (onFall) onFall(placement);
}

}  // namespace Kerfuzz::Ad
