/*
 * Mirrors the ad network's current ad on screen by polling it each frame instead of listening for
 * events. Refresh does the work: when an ad appears or goes it switches the panel, the input block
 * and the game clock, and while one is up it renews the texts and the close button. Clicks go
 * straight back to the network, and the next Refresh picks up the result.
 */
#include "monetisation/AdOverlay.h"

#include "engine/core/Time.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Kerfuzz::Ad {

KERFUZZ_COMPONENT(AdOverlay);

using Engine::Platform::AdFormat;
using Engine::Platform::AdNetwork;

void AdOverlay::Read(Engine::ComponentReader& r) {
    r.Ref("panel", _panel, true);
    r.Ref("title", _title, true);
    r.Ref("countdown", _countdown, true);
    r.Ref("closeButton", _closeButton, true);
    r.Ref("closeText", _closeText, true);
    r.Ref("content", _content, true);
}

void AdOverlay::Start() {
    if (_closeButton)
        _closeButton->onClick.AddListener([] {
            // The ad is looked up at the press because this one listener serves every ad shown
            // during the overlay's life.
            const auto* ad = AdNetwork::Instance().Current();
            // An interstitial stays until its countdown has run; a rewarded ad may be left early.
            if (ad && (ad->format == AdFormat::Rewarded || AdNetwork::Instance().SecondsLeft() <= 0))
                AdNetwork::Instance().CloseAd();
        });
    if (_content) _content->onClick.AddListener([] { AdNetwork::Instance().ClickAd(); });
    Refresh();
}

void AdOverlay::Update() { Refresh(); }

bool AdOverlay::PressClose() {
    // Brings the button's state up to date first, since the countdown may have ended after the
    // last Update.
    Refresh();
    if (!_showing || !_closeButton || !_closeButton->interactable) return false;
    _closeButton->Press();
    return true;
}

void AdOverlay::OnDestroy() {
    // With no ad up, the input block and the time scale belong to others and must not be
    // overwritten.
    if (_showing) {
        Engine::Input::SetGameInputBlocked(false);
        Engine::Time::SetTimeScale(_timeScaleBefore);
    }
}

void AdOverlay::Refresh() {
    const AdNetwork::ShownAd* ad = AdNetwork::Instance().Current();
    const bool show = ad != nullptr;
    // Acts on changes only. Saving the time scale on every frame would store the 0 set here, and
    // the game would stay frozen after the ad.
    if (show != _showing) {
        _showing = show;
        if (_panel) _panel->SetActive(show);
        Engine::Input::SetGameInputBlocked(show);
        // A full-screen ad covers the game as a phone's ad screen does: the game's clock stops until
        // it is gone, so a level does not run on unseen (the ad itself runs on the unscaled clock).
        if (show) {
            _timeScaleBefore = Engine::Time::timeScale();
            Engine::Time::SetTimeScale(0.0f);
        } else {
            Engine::Time::SetTimeScale(_timeScaleBefore);
        }
    }
    if (!ad) return;
    const double left = AdNetwork::Instance().SecondsLeft();
    const bool rewarded = ad->format == AdFormat::Rewarded;
    if (_title) _title->text = fmt::format("{} ad  ·  {}", rewarded ? "Rewarded" : "Sponsored", ad->placement);
    if (_countdown) {
        // Rounding up keeps a number above zero until the end: 4.2 seconds shows "5" and 0.3 shows
        // "1".
        _countdown->text = left > 0 ? fmt::format("{}", static_cast<int>(std::ceil(left)))
                                    : (rewarded ? "Reward earned!" : "");
    }
    if (_closeText) {
        if (left > 0) _closeText->text = rewarded ? "Close (no reward)" : "Wait...";
        else _closeText->text = "Close";
    }
    if (_closeButton) _closeButton->interactable = rewarded || left <= 0;
}

}  // namespace Kerfuzz::Ad
