#include "monetisation/AdManager.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Ad {

void AdManager::Initialize() { Engine::Log::Info("AdManager initialized"); }

bool AdManager::TryShowInterstitial() {
    ++_interstitialRequests;
    Engine::Log::Info("Interstitial requested (no ad network yet)");
    return false;
}

}  // namespace Kerfuzz::Ad
