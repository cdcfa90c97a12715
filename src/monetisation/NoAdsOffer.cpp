/*
 * Offers to switch ads off and carries the purchase through. The button hides itself once ads are
 * off and otherwise sends OpenNoAdsPopUp, which the popup answers by showing the price and wiring
 * its buy button. Buying runs a restore, then a purchase if ads are still on, and ends in
 * AdManager::SetAdOff. AdManager::IsAdOn is the state both components consult.
 */
#include "monetisation/NoAdsOffer.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "monetisation/AdManager.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"

namespace Kerfuzz::Ad {

KERFUZZ_COMPONENT(NoAdsButton);
KERFUZZ_COMPONENT(NoAdsOfferPopup);

void NoAdsButton::Inject(Engine::Container& c) {
    baseBtnClickHelper::Inject(c);
    _ad_manager = &c.Resolve<AdManager>();
}

void NoAdsButton::Start() {
    if (!_ad_manager->IsAdOn()) {
        gameObject().SetActive(false);
        return;
    }
    _event_manager->Subscribe<AdDisabled>(this, &NoAdsButton::OnAdDisabled);
}

void NoAdsButton::OnAdDisabled() {
    // One event is enough, as nothing here shows the button again.
    _event_manager->Unsubscribe<AdDisabled>(this, &NoAdsButton::OnAdDisabled);
    gameObject().SetActive(false);
}

void NoAdsButton::OnDestroy() {
    // The null check covers a button destroyed before Inject gave it the bus.
    if (_event_manager) _event_manager->Unsubscribe<AdDisabled>(this, &NoAdsButton::OnAdDisabled);
}

void NoAdsButton::_on_click() { _event_manager->Send<OpenNoAdsPopUp>(); }

void NoAdsOfferPopup::Read(Engine::ComponentReader& r) {
    r.Ref("buyBtn", buyBtn, true);
    r.Ref("closeBtn", closeBtn, true);
    r.Ref("price", price, true);
}

void NoAdsOfferPopup::Inject(Engine::Container& c) {
    _ad_manager = &c.Resolve<AdManager>();
    _event_manager = &c.Resolve<EventManager>();
    _inapp_manager = &c.Resolve<IAP::InAppManager>();
    // Subscribed here and not in OnEnable, because Awake deactivates the popup and it must hear
    // this event while hidden.
    _event_manager->Subscribe<OpenNoAdsPopUp>(this, &NoAdsOfferPopup::Open);
}

void NoAdsOfferPopup::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener([this] { Close(); });
    gameObject().SetActive(false);
}

// Listens for window changes just while shown, so a change of window closes an open popup.
void NoAdsOfferPopup::OnEnable() { _event_manager->Subscribe<UI::ChangeWindow>(this, &NoAdsOfferPopup::Close); }
void NoAdsOfferPopup::OnDisable() { _event_manager->Unsubscribe<UI::ChangeWindow>(this, &NoAdsOfferPopup::Close); }

void NoAdsOfferPopup::OnDestroy() {
    _event_manager->Unsubscribe<OpenNoAdsPopUp>(this, &NoAdsOfferPopup::Open);
    _event_manager->Unsubscribe<UI::ChangeWindow>(this, &NoAdsOfferPopup::Close);
}

void NoAdsOfferPopup::Open() {
    if (gameObject().IsDestroyed()) {
        _event_manager->Unsubscribe<OpenNoAdsPopUp>(this, &NoAdsOfferPopup::Open);
        return;
    }
    // Without a ready store GetPrice would put "Waiting" on the label and a purchase would be
    // refused, so the popup stays shut.
    if (!_ad_manager->IsAdOn() || !_inapp_manager->IsInitialized()) return;
    gameObject().SetActive(true);
    if (price) price->text = _inapp_manager->GetPrice(AdManager::NO_ADS_PRODUCT);
    if (buyBtn) {
        buyBtn->interactable = true;
        // Open runs once per showing; without this the second showing would add a second listener
        // and one press would call Buy twice.
        buyBtn->onClick.RemoveAllListeners();
        buyBtn->onClick.AddListener([this] { Buy(); });
    }
}

void NoAdsOfferPopup::Buy() {
    // The restore's result is ignored: after a failed restore with ads still on, the purchase is
    // attempted and BuyProductID makes its own checks.
    _inapp_manager->RestorePurchases([this](bool) {
        // A restore that found the purchase has switched ads off already: nothing to buy.
        if (!_ad_manager->IsAdOn()) {
            Close();
            return;
        }
        const std::string id = AdManager::NO_ADS_PRODUCT;
        _inapp_manager->BuyProductID(
            id,
            [this, id](const IAP::StoreProduct&) {
                Analytics::ReportPurchase(id, _inapp_manager->GetCurrency(id), _inapp_manager->GetPriceWichoutCurrency(id),
                                          Analytics::PaymentType::NoAds);
                Close();
                _ad_manager->SetAdOff();
            },
            {});
    });
}

void NoAdsOfferPopup::Close() { gameObject().SetActive(false); }

}  // namespace Kerfuzz::Ad
