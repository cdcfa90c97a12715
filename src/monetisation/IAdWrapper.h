#pragma once
// What the ad service sees of the ad SDK. Callbacks are multicast: each listener adds its handler
// and may remove it by the id it got.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kerfuzz::Ad {

template <class... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;
    /// Adds a handler; returns its id for Remove.
    int Add(Handler handler) {
        _handlers.emplace_back(++_lastId, std::move(handler));
        return _lastId;
    }
    void Remove(int id) {
        std::erase_if(_handlers, [id](const auto& h) { return h.first == id; });
    }
    void Clear() { _handlers.clear(); }
    bool Empty() const { return _handlers.empty(); }
    /// Calls every handler in the order they were added (on a copy: handlers may add or remove).
    void operator()(Args... args) const {
        const auto handlers = _handlers;
        for (const auto& [id, h] : handlers)
            if (h) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> _handlers;
    int _lastId = 0;
};

class IAdWrapper {
public:
    virtual ~IAdWrapper() = default;
    /// An interstitial is loaded and can be shown.
    virtual bool IsReadyInterstitial() const = 0;
    /// A rewarded ad is loaded and can be shown.
    virtual bool IsRewardedAdReady() const = 0;
    /// The player clicked the last ad shown.
    virtual bool IsCleckLastAd() const = 0;
    /// The last rewarded ad granted its reward.
    virtual bool IsWatchReward() const = 0;
    /// After an interstitial closed (true) or failed to display (false).
    virtual Delegate<bool>& OnShowInterstitial() = 0;
    /// After a rewarded ad closed (whether the reward was granted) or failed to display (false), with the placement.
    virtual Delegate<bool, const std::string&>& OnShowRewardedAd() = 0;
    /// A rewarded ad finished loading.
    virtual Delegate<>& OnRewardLoaded() = 0;
    /// The player's consent must be asked before ads load.
    virtual Delegate<>& OnOpenGDPR() = 0;
    virtual void TryShowInterstitial(const std::string& placement) = 0;
    /// Shows a rewarded ad when one is ready; the callbacks take the placement. Nothing is called
    /// when none is ready.
    virtual void TryShowRewardedAd(const std::string& placement, std::function<void(const std::string&)> callbackSuccess,
                                   std::function<void(const std::string&)> callbackFailure) = 0;
    /// Passes the player's consent to the SDK and starts loading ads.
    virtual void ShowGDPR(bool success) = 0;
};

}  // namespace Kerfuzz::Ad
