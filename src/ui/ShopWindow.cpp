/*
 * Fills the shop from the product, price and skin services and turns presses into purchases.
 * Opening the window runs four filling passes: money offers, packs, regular products and bonus
 * products; while it is enabled, events repeat the passes they affect. Money buttons and product
 * panels receive ready data with a callback, whereas a pack panel keeps the pack's id and buys by
 * it. Pressing a skin buys nothing yet but leads to the confirmation window. Two panels for the
 * menu show the first active pack and the soft reward, and a press on either opens the shop.
 */
#include "ui/ShopWindow.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "monetisation/AdManager.h"
#include "monetisation/AnalyticDataManager.h"
#include "monetisation/InAppManager.h"
#include "progression/EconomyManager.h"
#include "progression/SaveManager.h"
#include "progression/ShopManager.h"
#include "progression/SkinsConfig.h"
#include "progression/SkinsManager.h"
#include "progression/SpriteSetting.h"
#include "ui/LocalizationWrapper.h"
#include "ui/UiShow.h"

namespace Kerfuzz::UI {

using Localization::LocalizationWrapper;
using Shop::TypePackProduct;
using Shop::TypePayment;

KERFUZZ_COMPONENT(MoneyButton);
KERFUZZ_COMPONENT(ProductPanel);
KERFUZZ_COMPONENT(PackPanel);
KERFUZZ_COMPONENT(PackPanelForMenu);
KERFUZZ_COMPONENT(ShowSoftReward);
KERFUZZ_COMPONENT(SoftRewardForMenu);
KERFUZZ_COMPONENT(ShopWindow);

namespace {

// Panels are filled again and again, so the old listeners go first; otherwise actions would pile
// up and one press would run several of them. An empty action leaves the button with no listener.
// The button may be null.
void ReplaceAction(Engine::UI::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(std::move(action));
}

// A number as people write it: no trailing zeros, at most 7 significant digits.
std::string Number(float value) { return fmt::format("{:.7g}", value); }

}  // namespace

// ---- MoneyButton ----

void MoneyButton::Read(Engine::ComponentReader& r) {
    r.Ref("Icon", Icon);
    r.Ref("CountText", CountText);
    r.Ref("CostText", CostText);
}

void MoneyButton::Awake() { _button = gameObject().GetComponent<Engine::UI::Button>(); }

void MoneyButton::Setting(const std::string& icon, const std::string& count, const std::string& cost,
                          std::function<void()> action) {
    // SettingMoneyGroup hides buttons that have no offer, so one that gets an offer again has to
    // be switched back on.
    gameObject().SetActive(true);
    if (Icon) Icon->SetSprite(icon);
    if (CountText) CountText->text = count;
    if (CostText) CostText->text = cost;
    // Setting may be called before Awake has found the button, so it is looked up here if still
    // missing.
    if (!_button) _button = gameObject().GetComponent<Engine::UI::Button>();
    ReplaceAction(_button, std::move(action));
}

// ---- ProductPanel ----

void ProductPanel::Read(Engine::ComponentReader& r) {
    r.Ref("HeaderText", HeaderText);
    r.Ref("RarityBack", RarityBack);
    r.Ref("RarityText", RarityText);
    r.Ref("IconProduct", IconProduct);
    r.Ref("OwnedPanel", OwnedPanel);
    r.Ref("CoinObject", CoinObject);
    r.Ref("DiscontPanel", DiscontPanel);
    r.Ref("DiscontText", DiscontText);
}

void ProductPanel::Awake() { _button = gameObject().GetComponent<Engine::UI::Button>(); }

// Draws one skin and replaces the button's action. Nothing is remembered between calls, so a
// change of owner state or discount shows after the next filling pass.
void ProductPanel::Setting(const std::string& header, const std::string& icon, const glm::vec4& rarityColor,
                           const std::string& rarityName, bool isBuy, float discount, std::function<void()> action) {
    if (HeaderText) HeaderText->text = header;
    if (RarityBack) RarityBack->color = rarityColor;
    if (RarityText) RarityText->text = rarityName;
    if (IconProduct) IconProduct->SetSprite(icon);
    SetShown(DiscontPanel, discount > 0.0f);
    // The discount is a fraction: 0.25 becomes "-25%". Number keeps seven significant digits,
    // which hides float noise such as 30.000002. At 0 the panel around this text is hidden.
    if (DiscontText) DiscontText->text = "-" + Number(discount * 100.0f) + "%";
    // The owned mark and the coin exclude each other: a bought skin shows the first, an unbought
    // one the second.
    SetShown(OwnedPanel, isBuy);
    SetShown(CoinObject, !isBuy);
    if (!_button) _button = gameObject().GetComponent<Engine::UI::Button>();
    ReplaceAction(_button, std::move(action));
}

// ---- PackPanel ----

void PackPanel::Read(Engine::ComponentReader& r) {
    r.Ref("AdsObject", AdsObject);
    r.Ref("CostText", CostText);
    r.Ref("NamePackText", NamePackText);
    r.RefList("PackItemIcons", PackItemIcons);
    r.RefList("PackItemCountPanels", PackItemCountPanels);
    r.RefList("PackItemCountTexts", PackItemCountTexts);
}

void PackPanel::Inject(Engine::Container& c) {
    _adManager = &c.Resolve<Ad::AdManager>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _shopManager = &c.Resolve<Shop::ShopManager>();
    _spriteSetting = &c.Resolve<SpriteSetting>();
    _eventManager = &c.Resolve<EventManager>();
}

void PackPanel::Awake() { _button = gameObject().GetComponent<Engine::UI::Button>(); }

void PackPanel::Start() {
    ReplaceAction(_button, [this] { OnButton(); });
    SetShown(AdsObject, false);
}

void PackPanel::OnEnable() {
    // The flag keeps subscribing and unsubscribing in pairs, so OnDestroy can call OnDisable even
    // when the object was disabled before.
    if (_listening) return;
    _listening = true;
    _eventManager->Subscribe<Event::LocalizationUpdateEvent>(this, &PackPanel::WriteName);
}

void PackPanel::OnDisable() {
    if (!_listening) return;
    _listening = false;
    _eventManager->Unsubscribe<Event::LocalizationUpdateEvent>(this, &PackPanel::WriteName);
}

void PackPanel::OnDestroy() { OnDisable(); }

// Runs from Setting and again when the language changes. The key, not the translated name, is kept
// in _keyName, so the text can be translated anew without the pack. An empty key clears the text.
void PackPanel::WriteName() {
    if (NamePackText) NamePackText->text = _keyName.empty() ? std::string() : LocalizationWrapper::GetLoc(_keyName);
}

// Money and skin items take one icon slot each, in order, and an Ad item takes none. A pack of
// soft money, Ad and a skin fills slots 0 and 1, and slots from 2 on are hidden. Items past the
// last slot are not drawn, but a purchase goes by idPack and does not depend on what is drawn.
void PackPanel::Setting(const std::vector<Shop::PackItem>& items, const std::string& keyName, const std::string& cost,
                        const std::string& idPack) {
    _idPack = idPack;
    _keyName = keyName;
    if (CostText) CostText->text = cost;
    WriteName();
    size_t slot = 0;
    const size_t slots = PackItemIcons.size();
    // The number of slots comes from the icon list. The count panels and texts may be shorter
    // lists, so each index is checked against its own list.
    auto count = [&](size_t i, bool shown, int value) {
        if (i < PackItemCountPanels.size()) SetShown(PackItemCountPanels[i], shown);
        if (i < PackItemCountTexts.size() && PackItemCountTexts[i]) PackItemCountTexts[i]->text = std::to_string(value);
    };
    for (const auto& item : items) {
        switch (item.TypePackProduct) {
            case TypePackProduct::SoftMoney:
            case TypePackProduct::HardMoney:
                // This leaves the switch and not the loop, so an Ad item later in the list is
                // still handled when the slots are full.
                if (slot >= slots) break;
                count(slot, true, item.Count);
                if (PackItemIcons[slot])
                    PackItemIcons[slot]->SetSprite(item.TypePackProduct == TypePackProduct::SoftMoney
                                                       ? _spriteSetting->GetSoftSprite(item.Id)
                                                       : _spriteSetting->GetHardSprite(item.Id));
                SetShown(PackItemIcons[slot], true);
                ++slot;
                break;
            case TypePackProduct::Skin: {
                if (slot >= slots) break;
                // A skin has no amount, so its count panel is hidden in case the slot showed money
                // before.
                count(slot, false, 0);
                const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(item.Id);
                // If GetSkin gives null, the slot is still taken, with an empty sprite name.
                if (PackItemIcons[slot]) PackItemIcons[slot]->SetSprite(skin ? skin->PreviewImage : std::string());
                SetShown(PackItemIcons[slot], true);
                ++slot;
                break;
            }
            case TypePackProduct::Ad: SetShown(AdsObject, _adManager->IsAdOn()); break;
            default: break;
        }
    }
    // Slots past this pack's items would still show the pack shown before: hide them.
    for (; slot < slots; ++slot) SetShown(PackItemIcons[slot], false);
}

// Buys the pack of the latest Setting call. Without an id the press does nothing and plays no
// sound.
void PackPanel::OnButton() {
    if (_idPack.empty()) return;
    _shopManager->BuyPack(_idPack);
    _eventManager->Send(Game_PlaySound{.Name = std::string("tap")});
}

// ---- PackPanelForMenu ----

void PackPanelForMenu::Inject(Engine::Container& c) {
    PackPanel::Inject(c);
    _in_app_manager = &c.Resolve<IAP::InAppManager>();
}

// The subscription lasts from Start to OnDestroy and is not tied to OnDisable. TryOpen switches
// this very object off when no pack is active, and PackUpdateEvent must still reach it then to
// switch it on again.
void PackPanelForMenu::Start() {
    PackPanel::Start();
    if (!_subscribed) {
        _subscribed = true;
        _eventManager->Subscribe<Event::PackUpdateEvent>(this, &PackPanelForMenu::TryOpen);
    }
    TryOpen();
}

void PackPanelForMenu::OnDestroy() {
    PackPanel::OnDestroy();
    if (_subscribed) _eventManager->Unsubscribe<Event::PackUpdateEvent>(this, &PackPanelForMenu::TryOpen);
    _subscribed = false;
}

void PackPanelForMenu::TryOpen() {
    const auto& packs = _shopManager->ActivePacks();
    // An empty list has no front element to read, so the panel hides and returns before that.
    if (packs.empty()) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    const Shop::Pack* pack = packs.front();
    Setting(pack->PackItems, pack->Name, _in_app_manager->GetPrice(pack->StoreKeyId), pack->IdPack);
}

// A press here does not buy the pack; it opens the shop, where the pack can be bought.
void PackPanelForMenu::OnButton() {
    _eventManager->Send(ChangeWindow{MainSceneWindows::Shop});
    _eventManager->Send(Game_PlaySound{.Name = std::string("tap")});
}

// ---- ShowSoftReward ----

void ShowSoftReward::Read(Engine::ComponentReader& r) { r.Ref("CountText", CountText); }

void ShowSoftReward::Inject(Engine::Container& c) { _adManager = &c.Resolve<Ad::AdManager>(); }

void ShowSoftReward::Awake() {
    ReplaceAction(gameObject().GetComponent<Engine::UI::Button>(), [this] { _adManager->ShowRewardSoft(); });
}

// Switches the panel and also writes the reward amount afresh, so the text follows the ad manager
// each time SettingRegularProducts runs.
void ShowSoftReward::SetActive(bool active) {
    gameObject().SetActive(active);
    if (CountText) CountText->text = std::to_string(_adManager->GetCoutSoftAdReward());
}

// ---- SoftRewardForMenu ----

void SoftRewardForMenu::Read(Engine::ComponentReader& r) {
    baseBtnClickHelper::Read(r);
    r.Ref("CountText", CountText);
}

void SoftRewardForMenu::Inject(Engine::Container& c) {
    baseBtnClickHelper::Inject(c);
    _adManager = &c.Resolve<Ad::AdManager>();
}

void SoftRewardForMenu::Awake() {
    baseBtnClickHelper::Awake();
    // Refresh switches this object off while no reward is ready, so the subscription is kept until
    // OnDestroy. Dropping it on disable would leave nothing to bring the object back.
    if (!_subscribed) {
        _subscribed = true;
        _event_manager->Subscribe<Event::SoftRewardUpdateEvent>(this, &SoftRewardForMenu::Refresh);
    }
}

void SoftRewardForMenu::Start() { Refresh(); }

void SoftRewardForMenu::OnDestroy() {
    if (_subscribed) _event_manager->Unsubscribe<Event::SoftRewardUpdateEvent>(this, &SoftRewardForMenu::Refresh);
    _subscribed = false;
}

void SoftRewardForMenu::Refresh() {
    gameObject().SetActive(_adManager->IsSoftRewardReady());
    if (CountText) CountText->text = std::to_string(_adManager->GetCoutSoftAdReward());
}

// Only leads to the shop; the rewarded ad itself is started by the button of ShowSoftReward.
void SoftRewardForMenu::_on_click() { _event_manager->Send(ChangeWindow{MainSceneWindows::Shop}); }

// ---- ShopWindow ----

int ShopWindow::ShopProduct::CompareTo(const ShopProduct& other) const {
    // A negative result puts this product first. Discounted products lead whatever their skins
    // are, then come products with skin data, then the skins' own order decides.
    if (ItemSkin.IsDiscount != other.ItemSkin.IsDiscount) return ItemSkin.IsDiscount ? -1 : 1;
    // Two products without skin data tie with 0, as a sort needs: neither may come before the
    // other.
    if (!SkinData || !other.SkinData) return SkinData ? -1 : (other.SkinData ? 1 : 0);
    return SkinData->CompareTo(other.SkinData);
}

void ShopWindow::Read(Engine::ComponentReader& r) {
    r.Ref("MainScreen", MainScreen);
    r.RefList("HardMoneyButtons", HardMoneyButtons);
    r.RefList("SoftMoneyRealButtons", SoftMoneyRealButtons);
    r.RefList("SoftMoneyHardButtons", SoftMoneyHardButtons);
    r.RefList("PackPanels", PackPanels);
    r.RefList("BonusFeaturedProducts", BonusFeaturedProducts);
    r.RefList("FeaturedCSObjects", FeaturedCSObjects);
    r.Ref("RegularTimer", RegularTimer);
    r.RefList("RegularProducts", RegularProducts);
    r.RefList("RegularCSObjects", RegularCSObjects);
    r.Ref("ShowSoftRewardPanel", ShowSoftRewardPanel);
    r.Ref("Content", Content);
}

void ShopWindow::InjectWindow(Engine::Container& c) {
    _economyManager = &c.Resolve<Economy::EconomyManager>();
    _productConfig = &c.Resolve<Shop::ProductConfig>();
    _skinsManager = &c.Resolve<Skins::SkinsManager>();
    _skinsConfig = &c.Resolve<Skins::SkinsConfig>();
    _shopManager = &c.Resolve<Shop::ShopManager>();
    _in_app_manager = &c.Resolve<IAP::InAppManager>();
    _saveManager = &c.Resolve<Save::SaveManager>();
    _adManager = &c.Resolve<Ad::AdManager>();
    _spriteSetting = &c.Resolve<SpriteSetting>();
}

void ShopWindow::OnEnable() {
    if (_listening) return;
    _listening = true;
    auto& bus = *_event_manager;
    // The callbacks are lambdas, which cannot be compared, so OnDisable removes them by event type
    // and owner. An event type added here needs its own line there.
    bus.Subscribe<Event::RegularProductsUpdateEvent>(this, [this] {
        SettingRegularProducts();
        SettingBonusProducts();
    });
    bus.Subscribe<Event::RegularTimerUpdateEvent>(this, [this](Event::RegularTimerUpdateEvent& e) { RegularTimerUpdate(e.Time); });
    // The number of active packs sets how many bonus products are shown, so a change of packs
    // redraws the products as well.
    bus.Subscribe<Event::PackUpdateEvent>(this, [this] {
        SettingPacks();
        SettingRegularProducts();
        SettingBonusProducts();
    });
    // A ready reward takes one place among the regular products, so they are laid out again when
    // it comes or goes.
    bus.Subscribe<Event::SoftRewardUpdateEvent>(this, [this] { SettingRegularProducts(); });
    // Prices for real money are asked from the in-app manager, so the panels that show them are
    // written again once the store has started.
    bus.Subscribe<IAP::OnStoreEndInit>(this, [this] {
        SettingPacks();
        SettingMoneyOffers();
    });
}

void ShopWindow::OnDisable() {
    if (!_listening) return;
    _listening = false;
    auto& bus = *_event_manager;
    bus.Unsubscribe<Event::RegularProductsUpdateEvent>(this);
    bus.Unsubscribe<Event::RegularTimerUpdateEvent>(this);
    bus.Unsubscribe<Event::PackUpdateEvent>(this);
    bus.Unsubscribe<Event::SoftRewardUpdateEvent>(this);
    bus.Unsubscribe<IAP::OnStoreEndInit>(this);
}

void ShopWindow::Open() {
    Window::Open();
    // BuyRegularSkin hides the main screen on the way to the confirmation window, so it is shown
    // again here.
    SetShown(MainScreen, true);
    SettingMoneyOffers();
    SettingPacks();
    SettingRegularProducts();
    SettingBonusProducts();
    if (Content) Content->ScrollToLeft();
}

// Opens as usual, which scrolls to the left, and then goes to the right end if the parameter is an
// int equal to 1. The pointer form of any_cast gives null for another type instead of throwing, so
// such a parameter just leaves the list at the left.
void ShopWindow::Open(const std::any& param) {
    Open();
    if (const int* section = std::any_cast<int>(&param); section && *section == 1 && Content) Content->ScrollToRight();
}

void ShopWindow::PlayTap() { _event_manager->Send(Game_PlaySound{.Name = std::string("tap")}); }

void ShopWindow::SettingMoneyOffers() {
    SettingMoneyGroup(SoftMoneyHardButtons, _productConfig->SoftMoneyHardProducts, false);
    SettingMoneyGroup(SoftMoneyRealButtons, _productConfig->SoftMoneyRealProducts, false);
    SettingMoneyGroup(HardMoneyButtons, _productConfig->HardMoneyRealProducts, true);
}

// Pairs buttons and offers by position. Three buttons and five offers log an error and show the
// first three offers; five buttons and three offers hide the last two buttons.
void ShopWindow::SettingMoneyGroup(const std::vector<MoneyButton*>& buttons,
                                   const std::vector<Shop::MoneyProduct>& offers, bool hard) {
    if (buttons.size() < offers.size()) Engine::Log::Error("Money Offers more buttons!!!");
    const size_t shown = std::min(buttons.size(), offers.size());
    for (size_t i = 0; i < shown; ++i) {
        if (!buttons[i]) continue;
        const Shop::MoneyProduct& offer = offers[i];
        const bool real = offer.TypePayment == TypePayment::Real;
        const std::string cost = real ? _in_app_manager->GetPrice(offer.StoreKeyId) : Number(offer.Cost);
        // A real-money offer of 100 with a bonus of 20 passes both numbers to the localized text;
        // without a bonus the text is simply "100".
        const std::string count =
            real && offer.BonusCount > 0
                ? LocalizationWrapper::FormatLoc(MONEY_LOC_KEY, offer.BaseCount, offer.BonusCount)
                : std::to_string(offer.BaseCount);
        const std::string icon = hard ? _spriteSetting->GetHardSprite(offer.IdIcon) : _spriteSetting->GetSoftSprite(offer.IdIcon);
        // The callback keeps a copy of the id and looks the product up when pressed, so it does
        // not rely on the offer reference after this pass.
        const std::string id = offer.Id;
        std::function<void()> action;
        // The group decides first and the payment second: a button in the hard money group calls
        // BuyHard whatever payment its offer names.
        if (hard) action = [this, id] { BuyHard(id); PlayTap(); };
        else if (real) action = [this, id] { BuySoftBehindReal(id); PlayTap(); };
        else action = [this, id] { BuySoftBehindHard(id); PlayTap(); };
        buttons[i]->Setting(icon, count, cost, std::move(action));
    }
    for (size_t i = shown; i < buttons.size(); ++i) SetShown(buttons[i], false);
}

// This and BuySoftBehindReal share BuyWithRealMoney and differ in the product list searched, the
// error text and the payment type reported.
void ShopWindow::BuyHard(const std::string& id) {
    BuyWithRealMoney(_productConfig->GetHardMoneyRealProduct(id), "Product for hard money isn't find!!!",
                     Analytics::PaymentType::Hard);
}

void ShopWindow::BuySoftBehindReal(const std::string& id) {
    BuyWithRealMoney(_productConfig->GetSoftRealMoneyProduct(id), "Product for soft money isn't find!!!",
                     Analytics::PaymentType::Soft);
}

void ShopWindow::BuyWithRealMoney(const Shop::MoneyProduct* product, const char* missing, Analytics::PaymentType type) {
    // An unknown id is logged and ends here, before the store is asked for anything.
    if (!product) {
        Engine::Log::Error("{0}", missing);
        return;
    }
    // The money itself comes with the store's delivery (the shop service hands it out, once per payment).
    _in_app_manager->BuyProductID(
        product->StoreKeyId,
        [this, type](const IAP::StoreProduct& p) {
            // Currency and price are asked by the id the store hands back, so the callback does
            // not need the product pointer. It reports the purchase and changes no balance.
            const std::string& storeId = p.definition.id;
            Analytics::ReportPurchase(storeId, _in_app_manager->GetCurrency(storeId),
                                      _in_app_manager->GetPriceWichoutCurrency(storeId), type);
        },
        {});
}

void ShopWindow::BuySoftBehindHard(const std::string& id) {
    const Shop::MoneyProduct* product = _productConfig->GetSoftHardMoneyProduct(id);
    if (!product) {
        Engine::Log::Error("Product for soft money isn't find!!!");
        return;
    }
    // A cost of 50 is refused with 49 hard money and accepted with 50. A refusal leaves both
    // balances as they were.
    if (product->Cost > static_cast<float>(_economyManager->HardMoney())) {
        Engine::Log::Error("Need more hard money!!!");
        return;
    }
    ConfirmSoft(id);
}

// Makes the exchange without looking at the balance, so the caller must have checked it, as
// BuySoftBehindHard does. A base of 1000, a bonus of 100 and a cost of 50 add 1100 soft money and
// take 50 hard money.
void ShopWindow::ConfirmSoft(const std::string& id) {
    const Shop::MoneyProduct* product = _productConfig->GetSoftHardMoneyProduct(id);
    if (!product) return;
    _economyManager->AddSoftMoney(product->BaseCount + product->BonusCount);
    _economyManager->AddHardMoney(-static_cast<int32_t>(product->Cost));
    // Saving comes after both changes, so the save holds the money gained together with the price
    // paid.
    _saveManager->ForceSave();
}

// Panel i shows active pack i. Packs beyond the last panel are not shown, and panels beyond the
// last pack are hidden, since an earlier pass may have filled them.
void ShopWindow::SettingPacks() {
    const auto& packs = _shopManager->ActivePacks();
    const size_t shown = std::min(PackPanels.size(), packs.size());
    for (size_t i = 0; i < shown; ++i) {
        if (!PackPanels[i]) continue;
        PackPanels[i]->gameObject().SetActive(true);
        const Shop::Pack* pack = packs[i];
        PackPanels[i]->Setting(pack->PackItems, pack->Name, _in_app_manager->GetPrice(pack->StoreKeyId), pack->IdPack);
    }
    for (size_t i = shown; i < PackPanels.size(); ++i) SetShown(PackPanels[i], false);
}

// The soft reward takes the place of one product. With 6 panels, CountRegularSkin 6, a ready
// reward and 3 skins, the limit is 5, 3 panels are filled and 6 - 1 - 3 = 2 placeholders are
// shown.
void ShopWindow::SettingRegularProducts() {
    const int gift = _adManager->IsSoftRewardReady() ? 1 : 0;
    if (ShowSoftRewardPanel) ShowSoftRewardPanel->SetActive(gift == 1);
    const int limit = std::max(0, static_cast<int>(RegularProducts.size()) - gift);
    const int filled = ShowProduct(RegularProducts, _shopManager->RegularItemSkins(), limit);
    // Never a negative count of placeholders, nor more than there are.
    const int placeholders =
        std::clamp(_productConfig->CountRegularSkin - gift - filled, 0, static_cast<int>(RegularCSObjects.size()));
    for (int i = 0; i < static_cast<int>(RegularCSObjects.size()); ++i) SetShown(RegularCSObjects[static_cast<size_t>(i)], i < placeholders);
}

// Each pack place left free makes room for two bonus products. With CountShowPack 3 and one active
// pack the limit is 2 * (3 - 1) = 4, so 3 skins leave one placeholder. More packs than
// CountShowPack give a limit of 0, not a negative one.
void ShopWindow::SettingBonusProducts() {
    const int limit = std::max(0, 2 * (_productConfig->CountShowPack - static_cast<int>(_shopManager->ActivePacks().size())));
    const int filled = ShowProduct(BonusFeaturedProducts, _shopManager->BonusItemSkins(), limit);
    const int placeholders = std::clamp(limit - filled, 0, static_cast<int>(FeaturedCSObjects.size()));
    for (int i = 0; i < static_cast<int>(FeaturedCSObjects.size()); ++i) SetShown(FeaturedCSObjects[static_cast<size_t>(i)], i < placeholders);
}

// Sorts the items and draws them into the panels, then returns how many it drew; the callers work
// out their placeholders from that number.
int ShopWindow::ShowProduct(const std::vector<ProductPanel*>& panels, const std::vector<Save::ItemSkin>& items,
                            int limitCount) {
    std::vector<ShopProduct> products;
    // Items whose skin is not in the config are dropped here, so SkinData is not null in the code
    // below.
    for (const auto& item : items)
        if (const Skins::BaseSkinData* skin = _skinsConfig->GetSkin(item.IdSkin)) products.push_back({item, skin});
    // The stable sort keeps products that compare equal in the order of the incoming list, so they
    // do not swap places between passes.
    std::stable_sort(products.begin(), products.end(),
                     [](const ShopProduct& a, const ShopProduct& b) { return a.CompareTo(b) < 0; });
    int filled = 0;
    // The smallest of three bounds ends the loop: 6 panels, a limit of 5 and 3 products give three
    // rounds.
    for (size_t i = 0; i < panels.size() && static_cast<int>(i) < limitCount && i < products.size(); ++i) {
        if (!panels[i]) continue;
        const ShopProduct& product = products[i];
        const auto info = _skinsConfig->GetTypeRaritySkinInfo(product.SkinData->RaritySkin);
        const float discount =
            product.ItemSkin.IsDiscount ? _productConfig->GetDiscont(product.SkinData->RaritySkin) : 0.0f;
        panels[i]->gameObject().SetActive(true);
        // The action captures the product by value, because the sorted list is local and is gone
        // by the time of a press. SkinData inside the copy still points at the config's skin.
        panels[i]->Setting(LocalizationWrapper::GetLoc(Skins::SkinNameKey(product.ItemSkin.IdSkin)),
                           product.SkinData->PreviewImage, info.Color, LocalizationWrapper::GetLoc(info.Name),
                           product.ItemSkin.IsBuy, discount, [this, product] {
                               BuyRegularSkin(product);
                               PlayTap();
                           });
        ++filled;
    }
    // An earlier pass may have filled more panels than this one, so the rest are hidden.
    for (size_t i = static_cast<size_t>(filled); i < panels.size(); ++i) SetShown(panels[i], false);
    return filled;
}

// The callback holds the product as it was when the panel was drawn, so the shop is asked again
// whether the skin is there. If not, the press changes no window.
void ShopWindow::BuyRegularSkin(const ShopProduct& product) {
    if (!_shopManager->IsExistRegularSkin(product.ItemSkin.IdSkin)) return;
    SetShown(MainScreen, false);
    // The skin id travels with the event as the parameter for the confirmation window.
    _event_manager->Send(ChangeWindow{MainSceneWindows::ConfirmationSkin, false, product.ItemSkin.IdSkin});
}

// Writes the time left, given in seconds, in two units that depend on its size. 90000 gives 1 day
// 1 hour, 3700 gives 1 hour 1 minute and 75 gives 1 minute 15 seconds. The limits are strict, so
// exactly 3600 is written as 60 minutes 0 seconds.
void ShopWindow::RegularTimerUpdate(float time) {
    if (!RegularTimer) return;
    const float t = time;
    std::string text;
    if (t > 86400.0f) {
        if (_lastTime >= 0 && std::fmod(t, 86400.0f) / 3600.0f == std::fmod(_lastTime, 86400.0f) / 3600.0f) return;
        text = LocalizationWrapper::FormatTimeDH(static_cast<int>(t / 86400.0f),
                                                 static_cast<int>(std::fmod(t, 86400.0f) / 3600.0f));
    } else if (t > 3600.0f) {
        if (_lastTime >= 0 && std::fmod(t, 3600.0f) / 60.0f == std::fmod(_lastTime, 3600.0f) / 60.0f) return;
        text = LocalizationWrapper::FormatTimeHM(static_cast<int>(t / 3600.0f),
                                                 static_cast<int>(std::fmod(t, 3600.0f) / 60.0f));
    } else {
        if (_lastTime >= 0 && std::fmod(t, 60.0f) == std::fmod(_lastTime, 60.0f)) return;
        text = LocalizationWrapper::FormatTimeMS(static_cast<int>(t / 60.0f), static_cast<int>(std::fmod(t, 60.0f)));
    }
    RegularTimer->text = text;
    // Stored after the text is written, because the next call compares its time with this one.
    _lastTime = t;
}

}  // namespace Kerfuzz::UI
