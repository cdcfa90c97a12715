#pragma once
// The shop window: money offers, the active packs, the regular skins with their refresh timer, the
// bonus skins and the daily soft-money gift, on one horizontally scrolling page. It presents and
// routes: packs go to the shop service, skins to the confirmation window, money offers are bought here.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "progression/ProductConfig.h"
#include "progression/ShopSaveData.h"
#include "progression/SkinData.h"
#include "ui/Window.h"
#include "ui/baseBtnClickHelper.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
class ScrollRect;
}  // namespace Engine::UI
namespace IAP {
class InAppManager;
}
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Analytics {
enum class PaymentType : int32_t;
}
namespace Kerfuzz::Skins {
class SkinsManager;
class SkinsConfig;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Shop {
class ShopManager;
}
namespace Kerfuzz::Save {
class SaveManager;
}
namespace Kerfuzz::Ad {
class AdManager;
}

namespace Kerfuzz::UI {

/// One money offer.
class MoneyButton : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(MoneyButton)
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Text* CountText = nullptr;
    Engine::UI::Text* CostText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    /// Shows the offer; the button's only action becomes `action`.
    void Setting(const std::string& icon, const std::string& count, const std::string& cost, std::function<void()> action);

private:
    Engine::UI::Button* _button = nullptr;
};

/// One skin on offer.
class ProductPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ProductPanel)
    Engine::UI::Text* HeaderText = nullptr;
    Engine::UI::Image* RarityBack = nullptr;
    Engine::UI::Text* RarityText = nullptr;
    Engine::UI::Image* IconProduct = nullptr;
    Engine::GameObject* OwnedPanel = nullptr;
    Engine::GameObject* CoinObject = nullptr;
    Engine::GameObject* DiscontPanel = nullptr;
    Engine::UI::Text* DiscontText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void Setting(const std::string& header, const std::string& icon, const glm::vec4& rarityColor,
                 const std::string& rarityName, bool isBuy, float discount, std::function<void()> action);
    Engine::UI::Button* ButtonOf() const { return _button; }

private:
    Engine::UI::Button* _button = nullptr;
};

/// A pack offered for real money.
class PackPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(PackPanel)
    Engine::GameObject* AdsObject = nullptr;
    Engine::UI::Text* CostText = nullptr;
    Engine::UI::Text* NamePackText = nullptr;
    /// The item slots, one entry per slot in each list: icon, count panel, count text.
    std::vector<Engine::UI::Image*> PackItemIcons;
    std::vector<Engine::GameObject*> PackItemCountPanels;
    std::vector<Engine::UI::Text*> PackItemCountTexts;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Shows a pack's items from the first slot on; slots past the pack's items are hidden.
    void Setting(const std::vector<Shop::PackItem>& items, const std::string& keyName, const std::string& cost,
                 const std::string& idPack);
    const std::string& IdPack() const { return _idPack; }

protected:
    virtual void OnButton();
    void WriteName();

    Ad::AdManager* _adManager = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    Shop::ShopManager* _shopManager = nullptr;
    const SpriteSetting* _spriteSetting = nullptr;
    EventManager* _eventManager = nullptr;
    Engine::UI::Button* _button = nullptr;
    std::string _idPack;
    std::string _keyName;
    bool _listening = false;
};

/// The main menu's pack button: shows the first active pack and leads to the shop.
class PackPanelForMenu : public PackPanel {
public:
    KERFUZZ_COMPONENT_TYPE(PackPanelForMenu)
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDestroy() override;
    void TryOpen();

protected:
    void OnButton() override;

private:
    IAP::InAppManager* _in_app_manager = nullptr;
    bool _subscribed = false;
};

/// The gift panel inside the shop: a rewarded ad for soft money.
class ShowSoftReward : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ShowSoftReward)
    Engine::UI::Text* CountText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void SetActive(bool active);

private:
    Ad::AdManager* _adManager = nullptr;
};

/// The main menu's gift button, shown while the gift is ready; leads to the shop.
class SoftRewardForMenu : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(SoftRewardForMenu)
    Engine::UI::Text* CountText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void _on_click() override;

private:
    void Refresh();
    Ad::AdManager* _adManager = nullptr;
    bool _subscribed = false;
};

class ShopWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(ShopWindow)
    static constexpr const char* MONEY_LOC_KEY = "Window.Shop.MoneyBonus";

    /// A skin of the offer with its catalogue entry, in the order the page lists them.
    struct ShopProduct {
        Save::ItemSkin ItemSkin;
        const Skins::BaseSkinData* SkinData = nullptr;
        /// Discounted first, then lower rarity first.
        int CompareTo(const ShopProduct& other) const;
    };

    Engine::GameObject* MainScreen = nullptr;
    std::vector<MoneyButton*> HardMoneyButtons;
    std::vector<MoneyButton*> SoftMoneyRealButtons;
    std::vector<MoneyButton*> SoftMoneyHardButtons;
    std::vector<PackPanel*> PackPanels;
    std::vector<ProductPanel*> BonusFeaturedProducts;
    std::vector<Engine::GameObject*> FeaturedCSObjects;
    Engine::UI::Text* RegularTimer = nullptr;
    std::vector<ProductPanel*> RegularProducts;
    std::vector<Engine::GameObject*> RegularCSObjects;
    ShowSoftReward* ShowSoftRewardPanel = nullptr;
    Engine::UI::ScrollRect* Content = nullptr;

    MainSceneWindows Type() const override { return MainSceneWindows::Shop; }
    void Read(Engine::ComponentReader& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void Open() override;
    /// The integer 1 shows the money end of the page.
    void Open(const std::any& param) override;

    void BuyHard(const std::string& id);
    void BuySoftBehindReal(const std::string& id);
    void BuyWithRealMoney(const Shop::MoneyProduct* product, const char* missing, Analytics::PaymentType type);
    void BuySoftBehindHard(const std::string& id);
    void ConfirmSoft(const std::string& id);
    void BuyRegularSkin(const ShopProduct& product);
    void RegularTimerUpdate(float time);

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    void SettingMoneyOffers();
    void SettingMoneyGroup(const std::vector<MoneyButton*>& buttons, const std::vector<Shop::MoneyProduct>& offers,
                           bool hard);
    void SettingPacks();
    void SettingRegularProducts();
    void SettingBonusProducts();
    int ShowProduct(const std::vector<ProductPanel*>& panels, const std::vector<Save::ItemSkin>& items, int limitCount);
    void PlayTap();

    Economy::EconomyManager* _economyManager = nullptr;
    const Shop::ProductConfig* _productConfig = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    Shop::ShopManager* _shopManager = nullptr;
    IAP::InAppManager* _in_app_manager = nullptr;
    Save::SaveManager* _saveManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
    const SpriteSetting* _spriteSetting = nullptr;
    float _lastTime = -1.0f;
    bool _listening = false;
};

}  // namespace Kerfuzz::UI
