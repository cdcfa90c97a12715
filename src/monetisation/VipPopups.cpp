/*
 * Links the VIP button and two popups through bus events, with VipManager supplying the state. A
 * click on the button sends the event that opens BuyVipPopup, which then claims the gift, shows
 * the remaining wait or leads on to VipDetailsPopup. The details popup starts the purchase and, on
 * closing, sends the first event again, so the VIP popup opens with fresh state. Both popups
 * subscribe to their opening events in Inject and hide themselves in Awake, so they can be opened
 * while inactive.
 */
#include "monetisation/VipPopups.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "monetisation/InAppManager.h"
#include "monetisation/VipManager.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Vip {

KERFUZZ_COMPONENT(VipBtn);
KERFUZZ_COMPONENT(BuyVipPopup);
KERFUZZ_COMPONENT(VipDetailsPopup);

// The pattern comes from the translation and is known only at run time, so a bad one throws
// instead of failing to compile. With two arguments, a text using {2} throws and is returned raw,
// with an error logged. Arguments the text doesn't use are ignored, so callers may leave them out.
std::string Translate(const std::string& term, const std::string& a0, const std::string& a1) {
    const std::string text = Localization::LocalizationWrapper::GetLoc(term);
    try {
        return fmt::format(fmt::runtime(text), a0, a1);
    } catch (const fmt::format_error&) {
        Engine::Log::Error("Translation of '{0}' has bad places: {1}", term, text);
        return text;
    }
}

namespace {
// Replaces the button's listeners instead of adding one. The popups call it on every opening, and
// without the removal a third opening would run three actions per tap.
void OnlyAction(Engine::UI::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}
}  // namespace

// ---- VipBtn ----

void VipBtn::Inject(Engine::Container& c) {
    baseBtnClickHelper::Inject(c);
    _vip_manager = &c.Resolve<VipManager>();
    _in_app_manager = &c.Resolve<IAP::InAppManager>();
}

void VipBtn::Read(Engine::ComponentReader& r) {
    baseBtnClickHelper::Read(r);
    r.Field("noVipSprite", noVipSprite);
    r.Field("vipSprite", vipSprite);
}

// Until the store is initialised, ownership and prices can't be relied on, so the button hides and
// waits for the store's event. The purchase subscription is made in either case and lasts until
// OnDestroy.
void VipBtn::Start() {
    Refresh();
    _event_manager->Subscribe<OnSuccessBoughtVip>(this, &VipBtn::Refresh);
    if (!_in_app_manager->IsInitialized()) {
        gameObject().SetActive(false);
        _event_manager->Subscribe<IAP::OnStoreEndInit>(this, &VipBtn::OnStoreEndInit);
    }
}

// Shows the button again and redraws it with the store's answer. The wait is over after one event,
// so the subscription is dropped.
void VipBtn::OnStoreEndInit() {
    gameObject().SetActive(true);
    Refresh();
    _event_manager->Unsubscribe<IAP::OnStoreEndInit>(this, &VipBtn::OnStoreEndInit);
}

// Safe to repeat: the image is looked up once and kept, and without one nothing is drawn. An empty
// sprite name leaves the current sprite, but the tint is still applied.
void VipBtn::Refresh() {
    if (!_img) _img = gameObject().GetComponent<Engine::UI::Image>();
    if (!_img) return;
    const std::string& sprite = _vip_manager->IsBoughtVip() ? vipSprite : noVipSprite;
    if (!sprite.empty()) _img->SetSprite(sprite);
    // Gold once subscribed.
    _img->color = _vip_manager->IsBoughtVip() ? glm::vec4(1.0f, 0.82f, 0.25f, 1.0f) : glm::vec4(0.8f, 0.8f, 0.86f, 1.0f);
}

void VipBtn::OnDestroy() {
    // Without an event manager there was nothing to subscribe to, so there is nothing to undo.
    if (!_event_manager) return;
    _event_manager->Unsubscribe<OnSuccessBoughtVip>(this, &VipBtn::Refresh);
    _event_manager->Unsubscribe<IAP::OnStoreEndInit>(this, &VipBtn::OnStoreEndInit);
}

void VipBtn::_on_click() { _event_manager->Send<OpenVipRewardPopUp>(); }

// ---- BuyVipPopup ----

void BuyVipPopup::Read(Engine::ComponentReader& r) {
    r.Ref("buyBtn", buyBtn, true);
    r.RefList("closeBtns", closeBtns);
    r.Ref("price", price, true);
}

void BuyVipPopup::Inject(Engine::Container& c) {
    _vip_manager = &c.Resolve<VipManager>();
    _event_manager = &c.Resolve<EventManager>();
    // Held for the component's whole life, unlike the ChangeWindow subscription, which lasts only
    // while the popup is enabled.
    _event_manager->Subscribe<OpenVipRewardPopUp>(this, &BuyVipPopup::Open);
}

void BuyVipPopup::Awake() {
    for (auto* b : closeBtns)
        if (b) b->onClick.AddListener([this] { Close(); });
    gameObject().SetActive(false);
}

void BuyVipPopup::OnEnable() { _event_manager->Subscribe<UI::ChangeWindow>(this, &BuyVipPopup::Close); }
void BuyVipPopup::OnDisable() { _event_manager->Unsubscribe<UI::ChangeWindow>(this, &BuyVipPopup::Close); }

void BuyVipPopup::OnDestroy() {
    _event_manager->Unsubscribe<OpenVipRewardPopUp>(this, &BuyVipPopup::Open);
    _event_manager->Unsubscribe<UI::ChangeWindow>(this, &BuyVipPopup::Close);
}

// Reads the state anew on each opening and picks one of three: gift due, gift already claimed, or
// not subscribed. The same button and price text serve all three, so each branch must set both the
// text and interactable.
void BuyVipPopup::Open() {
    if (gameObject().IsDestroyed()) {
        _event_manager->Unsubscribe<OpenVipRewardPopUp>(this, &BuyVipPopup::Open);
        return;
    }
    gameObject().SetActive(true);
    if (_vip_manager->IsBoughtVip() && _vip_manager->CanGetDailyReward()) {
        if (price) price->text = Translate("Vip.GetReward");
        buyBtn->interactable = true;
        OnlyAction(buyBtn, [this] {
            // The event asks VipManager for the payment; it checks again that the gift is due, so
            // this popup never adds money itself.
            _event_manager->Send<VipRevardRecived>();
            Close();
        });
    } else if (_vip_manager->IsBoughtVip()) {
        const Engine::TimeSpan left = _vip_manager->TimeBeforeReward();
        // Padded to two digits: 5 hours 7 minutes left reads 05:07. The text is set on opening and
        // doesn't tick while the popup stays open.
        if (price) price->text = Translate("Vip.NextReward", fmt::format("{:02}:{:02}", left.Hours(), left.Minutes()));
        // The previous action may still be attached, and disabling the button keeps it from being
        // tapped.
        buyBtn->interactable = false;
    } else {
        if (price) price->text = Translate("Vip.Subscribe", _vip_manager->VipPrice());
        buyBtn->interactable = true;
        OnlyAction(buyBtn, [this] {
            _event_manager->Send<OpenVipDetailsPopUp>();
            Close();
        });
    }
}

void BuyVipPopup::Close() { gameObject().SetActive(false); }

// ---- VipDetailsPopup ----

void VipDetailsPopup::Read(Engine::ComponentReader& r) {
    r.Ref("priceText", priceText, true);
    r.Ref("rulseText", rulseText, true);
    r.Ref("buyBtn", buyBtn, true);
    r.RefList("closeBtns", closeBtns);
}

void VipDetailsPopup::Inject(Engine::Container& c) {
    _event_manager = &c.Resolve<EventManager>();
    _vip_manager = &c.Resolve<VipManager>();
    _event_manager->Subscribe<OpenVipDetailsPopUp>(this, &VipDetailsPopup::Open);
}

// Close listeners are added once here, while the buy action is set again by each Open.
void VipDetailsPopup::Awake() {
    for (auto* b : closeBtns)
        if (b) b->onClick.AddListener([this] { Close(); });
    gameObject().SetActive(false);
}

void VipDetailsPopup::OnEnable() { _event_manager->Subscribe<UI::ChangeWindow>(this, &VipDetailsPopup::Close); }
void VipDetailsPopup::OnDisable() { _event_manager->Unsubscribe<UI::ChangeWindow>(this, &VipDetailsPopup::Close); }

void VipDetailsPopup::OnDestroy() {
    _event_manager->Unsubscribe<OpenVipDetailsPopUp>(this, &VipDetailsPopup::Open);
    _event_manager->Unsubscribe<UI::ChangeWindow>(this, &VipDetailsPopup::Close);
}

void VipDetailsPopup::Open() {
    if (gameObject().IsDestroyed()) {
        _event_manager->Unsubscribe<OpenVipDetailsPopUp>(this, &VipDetailsPopup::Open);
        return;
    }
    gameObject().SetActive(true);
    if (priceText) priceText->text = Translate("Vip.DetailsPrise", _vip_manager->VipPrice());
    if (rulseText) rulseText->text = Translate("Vip.Rules", _vip_manager->VipPrice(), "Google Play");
    // The popup stays open while the store works and closes only on success. That close sends the
    // opening event, which brings BuyVipPopup back.
    OnlyAction(buyBtn, [this] { _vip_manager->TryBuyVip([this] { Close(); }); });
}

void VipDetailsPopup::Close() {
    // Closing a hidden popup must do nothing, or the event below would open the VIP popup unasked.
    if (!gameObject().activeSelf()) return;
    gameObject().SetActive(false);
    // Back to the VIP popup: after a purchase it offers the first gift at once.
    _event_manager->Send<OpenVipRewardPopUp>();
}

}  // namespace Kerfuzz::Vip
