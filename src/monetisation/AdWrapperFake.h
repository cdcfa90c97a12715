#pragma once
// A wrapper without an SDK: ads are always or never ready, and a shown ad succeeds at once.
#include "engine/routines/Routines.h"
#include "monetisation/IAdWrapper.h"

namespace Kerfuzz::Ad {

class AdWrapperFake : public IAdWrapper {
public:
    /// One frame after construction it asks for consent (if anyone listens by then).
    explicit AdWrapperFake(bool isAdShow);
    ~AdWrapperFake() override;
    AdWrapperFake(const AdWrapperFake&) = delete;
    AdWrapperFake& operator=(const AdWrapperFake&) = delete;

    bool IsReadyInterstitial() const override { return _isAdShow; }
    bool IsRewardedAdReady() const override { return _isAdShow; }
    bool IsCleckLastAd() const override { return _isCleckLastAd; }
    bool IsWatchReward() const override { return _isWatchReward; }
    Delegate<bool>& OnShowInterstitial() override { return _onShowInterstitial; }
    Delegate<bool, const std::string&>& OnShowRewardedAd() override { return _onShowRewardedAd; }
    Delegate<>& OnRewardLoaded() override { return _onRewardLoaded; }
    Delegate<>& OnOpenGDPR() override { return _onOpenGDPR; }
    void TryShowInterstitial(const std::string& placement) override;
    void TryShowRewardedAd(const std::string& placement, std::function<void(const std::string&)> callbackSuccess,
                           std::function<void(const std::string&)> callbackFailure) override;
    void ShowGDPR(bool) override {}

private:
    bool _isCleckLastAd = false;
    bool _isWatchReward = false;
    bool _isAdShow;
    Delegate<bool> _onShowInterstitial;
    Delegate<bool, const std::string&> _onShowRewardedAd;
    Delegate<> _onRewardLoaded;
    Delegate<> _onOpenGDPR;
};

}  // namespace Kerfuzz::Ad
