/*
 * Answers ad requests without a network: with ads on, a show reports success within the call, and
 * with ads off it returns without reporting anything.
 */
#include "monetisation/AdWrapperFake.h"

#include "engine/core/Log.h"

namespace Kerfuzz::Ad {
namespace {
Engine::Routine AskConsentNextFrame(Delegate<>* onOpenGDPR) {
    co_await Engine::NextFrame();
    (*onOpenGDPR)();
}
}  // namespace

AdWrapperFake::AdWrapperFake(bool isAdShow) : _isAdShow(isAdShow) {
    Engine::Routines::Start(this, AskConsentNextFrame(&_onOpenGDPR), "AdWrapperFake");
}

// The pending routine holds a pointer to _onOpenGDPR, so it must not outlive this object.
AdWrapperFake::~AdWrapperFake() { Engine::Routines::StopAll(this); }

void AdWrapperFake::TryShowInterstitial(const std::string& placement) {
    if (!_isAdShow) return;
    _onShowInterstitial(true);
    Engine::Log::Info("AdWrapperFake: Interstitial Ad Show. Placement: {0}", placement);
}

void AdWrapperFake::TryShowRewardedAd(const std::string& placement, std::function<void(const std::string&)> success,
                                      std::function<void(const std::string&)>) {
    if (!_isAdShow) return;
    // The callback runs before the delegate, the reverse of AdWrapperAndroidIOS::FinishRewarded.
    if (success) success(placement);
    _onShowRewardedAd(true, placement);
    Engine::Log::Info("AdWrapperFake: Rewarded Ad Show. Placement: {0}", placement);
}

}  // namespace Kerfuzz::Ad
