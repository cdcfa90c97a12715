/*
 * Drives the purchase of one skin through two components that hand control back and forth. The
 * window's Open takes a skin id, fills in name, rarity and prices, and gives its buttons actions
 * bound to that id. A buy button leads through BuyRegular to the dialog's Open, which compares
 * price and balance and sets its own button to buy or to go to the shop. The window learns of a
 * skin being opened by event, not from the dialog's result: OnNewSkinOpened swaps the buy controls
 * for the owner's ones and closes the dialog. Subscriptions are guarded by flags and dropped in
 * OnDisable.
 */
#include "progression/ConfirmationSkin.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "progression/ProductConfig.h"
#include "progression/ShopManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/SpriteSetting.h"
#include "ui/LocalizationWrapper.h"
#include "ui/UiShow.h"

using Kerfuzz::Economy::TypePayment;
using Kerfuzz::Localization::LocalizationWrapper;
using Kerfuzz::UI::SetShown;

KERFUZZ_COMPONENT_NAMED(Kerfuzz::UI::ConfirmSkinPanel, ConfirmSkinPanel);
KERFUZZ_COMPONENT_NAMED(Kerfuzz::Shop::ConfirmationSkin, ConfirmationSkin);

namespace {
// Leaves the button with at most one listener, since Open runs repeatedly on the same buttons and
// added actions would pile up. An empty action just clears the button; a null button is skipped.
void Replace(Engine::UI::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(std::move(action));
}
}  // namespace

namespace Kerfuzz::UI {

void ConfirmSkinPanel::Read(Engine::ComponentReader& r) {
    r.Ref("BuyButton", BuyButton);
    r.RefList("CancelButtons", CancelButtons);
    r.Ref("BuyButtonText", BuyButtonText);
    r.Ref("DescText", DescText);
    r.Ref("Icon", Icon);
    r.Ref("CountText", CountText);
}

void ConfirmSkinPanel::Inject(Engine::Container& c) {
    _spriteSetting = &c.Resolve<SpriteSetting>();
    _productConfig = &c.Resolve<Shop::ProductConfig>();
    _shopManager = &c.Resolve<Shop::ShopManager>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _eventManager = &c.Resolve<EventManager>();
    _economyManager = &c.Resolve<Economy::EconomyManager>();
}

// Cancel actions don't depend on the skin, so they are attached once here, while the buy action is
// set by Open.
void ConfirmSkinPanel::Awake() {
    Replace(BuyButton, {});
    for (auto* b : CancelButtons) Replace(b, [this] { OnCancel(); });
}

// Every check comes before the dialog is shown or changed, so a refused call leaves it as it was.
// Ownership and the offer are checked again here because the window's buttons were set up earlier
// and things may have changed since.
void ConfirmSkinPanel::Open(const std::string& idSkin, TypePayment typePayment) {
    if (_skinsManager->IsSkinOpen(idSkin) || !_shopManager->IsExistRegularSkin(idSkin)) return;
    if (!_skinsConfig->GetSkin(idSkin) || !_shopManager->FindItem(idSkin)) return;
    // The code below treats whatever isn't soft money as hard money, so other payment types must
    // be stopped here.
    if (typePayment != TypePayment::SoftMoney && typePayment != TypePayment::HardMoney) {
        Engine::Log::Error("Type Payment {0} isn't support!!!", static_cast<int32_t>(typePayment));
        return;
    }
    // Shown first: the first showing wakes the dialog, which clears its buy button.
    gameObject().SetActive(true);
    const bool soft = typePayment == TypePayment::SoftMoney;
    const int32_t price = _shopManager->GetPrice(idSkin, typePayment);
    if (Icon) Icon->SetSprite(soft ? _spriteSetting->GetSoftSprite("MainSoft") : _spriteSetting->GetHardSprite("MainHard"));
    if (CountText) CountText->text = std::to_string(price);
    // The price is compared with the balance of the same currency. A balance equal to the price is
    // enough: with a price of 100, a balance of 100 offers the purchase and 99 offers the shop.
    const int32_t balance = soft ? _economyManager->SoftMoney() : _economyManager->HardMoney();
    // The button's action is replaced on every open: one click does one thing, once.
    if (balance < price) {
        if (DescText) DescText->text = LocalizationWrapper::GetLoc("Window.Confirmation.NeedMoreMoney");
        if (BuyButtonText) BuyButtonText->text = LocalizationWrapper::GetLoc("Window.Confirmation.GoShop");
        Replace(BuyButton, [this] { OnOpenShop(); });
    } else {
        if (DescText) DescText->text = LocalizationWrapper::GetLoc("Window.Confirmation.ConfirmPurchase");
        if (BuyButtonText) BuyButtonText->text = LocalizationWrapper::GetLoc("Window.Confirmation.Buy");
        // The id is captured by value: the click comes after Open has returned, when the caller's
        // string may be gone.
        Replace(BuyButton, [this, idSkin, typePayment] { OnBuySkin(idSkin, typePayment); });
    }
}

void ConfirmSkinPanel::Close() { gameObject().SetActive(false); }

// Doesn't close the dialog itself. That happens in ConfirmationSkin::OnNewSkinOpened once the
// event for the shown skin arrives, so a refused purchase leaves the dialog open, with no sound.
void ConfirmSkinPanel::OnBuySkin(const std::string& skinId, TypePayment typePayment) {
    // The purchase sound only for a purchase that happened.
    if (_shopManager->BuyRegularSkin(skinId, typePayment)) Sound("purchase");
}

// Only asks for the window change; the dialog stays active until something closes it, which is why
// ConfirmationSkin::Open closes it first.
void ConfirmSkinPanel::OnOpenShop() { _eventManager->Send(ChangeWindow{MainSceneWindows::Shop, false, 1}); }

void ConfirmSkinPanel::OnCancel() {
    Close();
    Sound("btn_close");
}

void ConfirmSkinPanel::Sound(const char* name) { _eventManager->Send(Game_PlaySound{.Name = std::string(name)}); }

}  // namespace Kerfuzz::UI

namespace Kerfuzz::Shop {

void ConfirmationSkin::Read(Engine::ComponentReader& r) {
    r.Ref("TimerText", TimerText);
    r.Ref("RarityImage", RarityImage);
    r.Ref("RarityText", RarityText);
    r.Ref("Header", Header);
    r.Ref("OwnerObject", OwnerObject);
    r.Ref("BuyPanel", BuyPanel);
    r.Ref("BuySoftButton", BuySoftButton);
    r.Ref("BuyHardButton", BuyHardButton);
    r.Ref("SoftCostText", SoftCostText);
    r.Ref("HardCostText", HardCostText);
    r.Ref("SoftCostDiscontText", SoftCostDiscontText);
    r.Ref("HardCostDiscontText", HardCostDiscontText);
    r.Ref("PutOnSkinButton", PutOnSkinButton);
    r.Ref("BackButton", BackButton);
    r.Ref("ConfirmSkinPanel", ConfirmSkinPanel);
}

// The event manager used throughout this class isn't resolved here; it is inherited through
// Window.
void ConfirmationSkin::InjectWindow(Engine::Container& c) {
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _productConfig = &c.Resolve<ProductConfig>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _shopManager = &c.Resolve<ShopManager>();
    _playerManager = &c.Resolve<Player::PlayerManager>();
}

void ConfirmationSkin::Awake() { Replace(BackButton, [this] { OnBackButton(); }); }

// The flag keeps one subscription however often this runs, so a single opened skin is handled
// once.
void ConfirmationSkin::OnEnable() {
    if (_listeningSkins) return;
    _listeningSkins = true;
    _event_manager->Subscribe<Skins::OnNewSkinOpened>(this, &ConfirmationSkin::OnNewSkinOpened);
}

// Also ends the timer subscription, which Open makes rather than OnEnable. Without this a hidden
// window would go on receiving both events.
void ConfirmationSkin::OnDisable() {
    if (_listeningSkins) _event_manager->Unsubscribe<Skins::OnNewSkinOpened>(this, &ConfirmationSkin::OnNewSkinOpened);
    _listeningSkins = false;
    StopTimer();
}

// Does nothing when Open returned early and never subscribed, so OnDisable can call it
// unconditionally.
void ConfirmationSkin::StopTimer() {
    if (_listeningTimer) _event_manager->Unsubscribe<Event::RegularTimerUpdateEvent>(this, &ConfirmationSkin::OnTimer);
    _listeningTimer = false;
}

void ConfirmationSkin::Open(const std::any& param) {
    // The pointer form of any_cast gives null instead of throwing when the parameter is empty or
    // of another type. The type must match exactly: a const char* or a string_view is refused just
    // like an empty id.
    const std::string* id = std::any_cast<std::string>(&param);
    if (!id || id->empty()) {
        Engine::Log::Error("ConfirmationSkin: param isn't id skin");
        _event_manager->Send(UI::ChangeWindow{UI::MainSceneWindows::MainMenu});
        return;
    }
    Window::Open();
    // The member tells OnNewSkinOpened which skin is on screen; the local copy goes into the
    // button actions, which stay tied to this id.
    _idSkin = *id;
    const std::string idSkin = _idSkin;
    // The dialog may still be active from an earlier visit, with a buy action for another skin.
    if (ConfirmSkinPanel) ConfirmSkinPanel->Close();
    Replace(PutOnSkinButton, [this, idSkin] { OnPutOnSkinButton(idSkin); });
    // Cleared before the checks below, so that an early return can't leave buttons that buy the
    // previously shown skin.
    Replace(BuySoftButton, {});
    Replace(BuyHardButton, {});
    _event_manager->Send<OnOpenShopConfirmSkin>();

    const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(idSkin);
    // The offer is searched only for a skin the catalogue knows; both results are needed, rarity
    // from the catalogue and the bought and discount marks from the offer.
    const Save::ItemSkin* item = skin ? _shopManager->FindItem(idSkin) : nullptr;
    if (!skin || !item) {
        // Nothing to show for a skin the catalogue or the offer lacks: back to the shop.
        _event_manager->Send(UI::ChangeWindow{UI::MainSceneWindows::Shop});
        return;
    }
    if (Header) Header->text = LocalizationWrapper::GetLoc(Skins::SkinNameKey(idSkin));
    const auto info = _skinsConfig->GetTypeRaritySkinInfo(skin->RaritySkin);
    if (RarityImage) RarityImage->color = info.Color;
    if (RarityText) RarityText->text = LocalizationWrapper::GetLoc(info.Name);
    // The bought mark picks one of two layouts: wear button and owner's mark, or the buy panel.
    // OnNewSkinOpened switches between the same objects and must stay in step with this.
    SetShown(PutOnSkinButton, item->IsBuy);
    SetShown(OwnerObject, item->IsBuy);
    SetShown(BuyPanel, !item->IsBuy);
    if (!item->IsBuy) {
        const Skins::SkinType kind = _skinsConfig->GetSkinType(idSkin);
        // Concerns only skins not yet bought; a bought one of another kind is still shown and can
        // be worn. Returning here leaves the buy buttons without actions and skips the try-on and
        // the timer below.
        if (kind != Skins::SkinType::BaseColor && kind != Skins::SkinType::Face && kind != Skins::SkinType::Emotion) {
            Engine::Log::Error("Skin Type: {0} isn't support!!!", static_cast<int32_t>(kind));
            return;
        }
        const PriceSkin prices = _shopManager->GetPriceSkin(idSkin);
        // Both prices depend on the skin's rarity and are the full ones; the discounted ones are
        // worked out separately below.
        const int32_t soft = prices.GetSoftPrize(skin->RaritySkin), hard = prices.GetHardPrize(skin->RaritySkin);
        SetShown(BuySoftButton, true);
        SetShown(BuyHardButton, true);
        if (SoftCostText) SoftCostText->text = std::to_string(soft);
        if (HardCostText) HardCostText->text = std::to_string(hard);
        Replace(BuySoftButton, [this, idSkin] { BuyRegular(idSkin, TypePayment::SoftMoney); });
        Replace(BuyHardButton, [this, idSkin] { BuyRegular(idSkin, TypePayment::HardMoney); });
        // One discount, set by rarity, applies to both currencies. The full prices stay in their
        // own texts, and the discounted ones are shown beside them only while the item is marked.
        const float discount = item->IsDiscount ? _productConfig->GetDiscont(skin->RaritySkin) : 0.0f;
        SetShown(SoftCostDiscontText, item->IsDiscount);
        SetShown(HardCostDiscontText, item->IsDiscount);
        if (item->IsDiscount) {
            if (SoftCostDiscontText) SoftCostDiscontText->text = std::to_string(DiscountedPrice(soft, discount));
            if (HardCostDiscontText) HardCostDiscontText->text = std::to_string(DiscountedPrice(hard, discount));
        }
    }
    // Sent for bought and unbought skins alike, as a try-on. Wearing goes through
    // OnPutOnSkinButton and the player manager instead.
    _event_manager->Send(Character::ChangePlayerSkin{idSkin});
    // Open can run again without OnDisable in between; the flag prevents a second subscription.
    if (!_listeningTimer) {
        _listeningTimer = true;
        _event_manager->Subscribe<Event::RegularTimerUpdateEvent>(this, &ConfirmationSkin::OnTimer);
    }
}

// Picks the two largest useful units and cuts off the rest: 90000 s gives 1 day 1 hour, 5400 s
// gives 1 hour 30 minutes, 125 s gives 2 minutes 5 seconds. The comparisons are strict, so exactly
// 86400 s is still passed on as 24 hours 0 minutes.
std::string ConfirmationSkin::FormatLeft(float t) {
    if (t / 86400.0f > 1.0f)
        return LocalizationWrapper::FormatTimeDH(static_cast<int>(t / 86400.0f), static_cast<int>(std::fmod(t, 86400.0f) / 3600.0f));
    if (t / 3600.0f > 1.0f)
        return LocalizationWrapper::FormatTimeHM(static_cast<int>(t / 3600.0f), static_cast<int>(std::fmod(t, 3600.0f) / 60.0f));
    return LocalizationWrapper::FormatTimeMS(static_cast<int>(t / 60.0f), static_cast<int>(std::fmod(t, 60.0f)));
}

void ConfirmationSkin::OnTimer(Event::RegularTimerUpdateEvent& e) {
    if (TimerText) TimerText->text = FormatLeft(e.Time);
}

void ConfirmationSkin::OnNewSkinOpened(Skins::OnNewSkinOpened& e) {
    // Skins can be opened elsewhere too; those leave this window untouched.
    if (e.IdSkin != _idSkin) return;
    const Save::ItemSkin* item = _shopManager->FindItem(_idSkin);
    // The offer's own mark decides while the item is there. If the offer no longer holds it,
    // ownership is asked of the skins manager.
    const bool bought = item ? item->IsBuy : _skinsManager->IsSkinOpen(_idSkin);
    SetShown(BuyPanel, !bought);
    SetShown(BuySoftButton, !bought);
    SetShown(BuyHardButton, !bought);
    SetShown(OwnerObject, bought);
    // Showing the button is enough, as Open already gave it its action even for an unbought skin.
    SetShown(PutOnSkinButton, bought);
    if (ConfirmSkinPanel) ConfirmSkinPanel->Close();
}

// Buys nothing yet: the purchase happens after the dialog's own button is pressed.
void ConfirmationSkin::BuyRegular(const std::string& idSkin, TypePayment typePayment) {
    if (ConfirmSkinPanel) ConfirmSkinPanel->Open(idSkin, typePayment);
}

void ConfirmationSkin::OnBackButton() {
    _event_manager->Send<UI::GoPreviosWindow>();
    _event_manager->Send(Game_PlaySound{.Name = std::string("btn_close")});
}

void ConfirmationSkin::OnPutOnSkinButton(const std::string& idSkin) {
    _playerManager->SetSkin(idSkin);
    _event_manager->Send(Game_PlaySound{.Name = std::string("tap")});
}

}  // namespace Kerfuzz::Shop
