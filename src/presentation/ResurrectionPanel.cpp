/*
 * Offers the player a second chance, paid by an ad or a token, and reports a refusal through the
 * callback given to Open. Open must come first: it stores that callback, clears the previous
 * decision and wires the buttons. Declining consumes the callback, while applying never calls it
 * and leaves the restart to the resurrection manager.
 */
#include "presentation/ResurrectionPanel.h"

#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "monetisation/ResurrectionManager.h"
#include "progression/SpriteSetting.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(ResurrectionPanel);

void ResurrectionPanel::Inject(Engine::Container& c) {
    _resurrectionManager = &c.Resolve<Resurrection::ResurrectionManager>();
    _spriteSetting = c.TryResolve<SpriteSetting>();
    _event_manager = &c.Resolve<EventManager>();
}

void ResurrectionPanel::Read(Engine::ComponentReader& r) {
    r.Ref("CloseButton", CloseButton);
    r.Ref("ApplyButton", ApplyButton);
    r.Ref("ApplyText", ApplyText);
    r.Ref("TokenCountText", TokenCountText);
    r.Ref("ApplyIcon", ApplyIcon);
}

// The panel can be opened repeatedly, so old listeners are removed first; otherwise one click
// would run the handler several times.
void ResurrectionPanel::Open(std::function<void()> closeAction) {
    gameObject().SetActive(true);
    _closeAction = std::move(closeAction);
    _closed = _applied = false;
    if (CloseButton) {
        CloseButton->onClick.RemoveAllListeners();
        CloseButton->onClick.AddListener([this] { OnCloseButton(); });
    }
    if (ApplyButton) {
        ApplyButton->onClick.RemoveAllListeners();
        ApplyButton->onClick.AddListener([this] { OnApplyButton(); });
    }
    // Without a manager the panel falls back to the token wording with a count of 0.
    const bool useAd = _resurrectionManager && _resurrectionManager->IsUseAd();
    if (ApplyText) ApplyText->SetTerm(useAd ? "Game.Resurrection.WatchAd" : "Game.Resurrection.UseTocken");
    if (ApplyIcon && _spriteSetting)
        ApplyIcon->SetSprite(useAd ? _spriteSetting->AdSprite : _spriteSetting->ResurrectionCoinSprite);
    if (TokenCountText) {
        TokenCountText->gameObject().SetActive(!useAd);
        TokenCountText->text = Localization::LocalizationWrapper::FormatLoc(
            "Game.Resurrection.CountToken", _resurrectionManager ? _resurrectionManager->CountToken() : 0);
    }
}

void ResurrectionPanel::OnCloseButton() {
    if (IsDecided()) return;
    _closed = true;
    // Taken out first: the action completes the level, which may tear this panel down.
    auto action = std::move(_closeAction);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    _closeAction = nullptr;
    // The bus is copied to a local because members can't be read once the action has destroyed the
    // panel.
    EventManager* bus = _event_manager;
    if (action) action();
    if (bus) bus->Send(Game_PlaySound{.Name = std::string("tap")});
}

// The tap sounds even when the press has no effect. A token that can't be spent leaves _applied
// false.
void ResurrectionPanel::OnApplyButton() {
    if (_event_manager) _event_manager->Send(Game_PlaySound{.Name = std::string("tap")});
    if (IsDecided() || !_resurrectionManager) return;
    // A spent token restarts the level at once. An ad restarts it only once watched, and a failed or
    // cancelled one leaves the offer open; the service refuses a second resurrection either way.
    if (_resurrectionManager->IsUseAd())
        _resurrectionManager->TryUseAdReward();
    else if (_resurrectionManager->TryUseToken())
        _applied = true;
}

}  // namespace Kerfuzz::UI
