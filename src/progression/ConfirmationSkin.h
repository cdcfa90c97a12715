#pragma once
// The skin confirmation window: one skin of the shop's offer on the menu character, its name, rarity,
// prices (with the discounted ones), the time left in the rotation, and the buy buttons or, once
// bought, a button to wear it. A buy button opens the small dialog that confirms the purchase or,
// short of money, leads to the shop's money offers.
#include <any>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "progression/EconomyTypes.h"
#include "ui/Window.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI
namespace Kerfuzz {
class SpriteSetting;
}
namespace Kerfuzz::Economy {
class EconomyManager;
}
namespace Kerfuzz::Skins {
class SkinsManager;
class SkinsConfig;
struct OnNewSkinOpened;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Player {
class PlayerManager;
}
namespace Kerfuzz::Event {
struct RegularTimerUpdateEvent;
}

namespace Kerfuzz::Shop {
class ProductConfig;
class ShopManager;
}  // namespace Kerfuzz::Shop

namespace Kerfuzz::UI {

class ConfirmSkinPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ConfirmSkinPanel)
    Engine::UI::Button* BuyButton = nullptr;
    std::vector<Engine::UI::Button*> CancelButtons;
    Engine::UI::Text* BuyButtonText = nullptr;
    Engine::UI::Text* DescText = nullptr;
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Text* CountText = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    /// Offers the purchase (or the shop, short of money); nothing for an owned or unoffered skin.
    void Open(const std::string& idSkin, Economy::TypePayment typePayment);
    void Close();
    void OnBuySkin(const std::string& skinId, Economy::TypePayment typePayment);
    void OnOpenShop();
    void OnCancel();

private:
    void Sound(const char* name);
    const SpriteSetting* _spriteSetting = nullptr;
    const Shop::ProductConfig* _productConfig = nullptr;
    Shop::ShopManager* _shopManager = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    EventManager* _eventManager = nullptr;
    Economy::EconomyManager* _economyManager = nullptr;
};

}  // namespace Kerfuzz::UI

namespace Kerfuzz::Shop {

class ConfirmationSkin : public UI::Window {
public:
    KERFUZZ_COMPONENT_TYPE(ConfirmationSkin)
    Engine::UI::Text* TimerText = nullptr;
    Engine::UI::Image* RarityImage = nullptr;
    Engine::UI::Text* RarityText = nullptr;
    Engine::UI::Text* Header = nullptr;
    Engine::GameObject* OwnerObject = nullptr;
    Engine::GameObject* BuyPanel = nullptr;
    Engine::UI::Button* BuySoftButton = nullptr;
    Engine::UI::Button* BuyHardButton = nullptr;
    Engine::UI::Text* SoftCostText = nullptr;
    Engine::UI::Text* HardCostText = nullptr;
    Engine::UI::Text* SoftCostDiscontText = nullptr;
    Engine::UI::Text* HardCostDiscontText = nullptr;
    Engine::UI::Button* PutOnSkinButton = nullptr;
    Engine::UI::Button* BackButton = nullptr;
    UI::ConfirmSkinPanel* ConfirmSkinPanel = nullptr;

    UI::MainSceneWindows Type() const override { return UI::MainSceneWindows::ConfirmationSkin; }
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// `param` is the id of a skin of the offer.
    void Open(const std::any& param) override;

    void BuyRegular(const std::string& idSkin, Economy::TypePayment typePayment);
    void OnBackButton();
    void OnPutOnSkinButton(const std::string& idSkin);
    /// The rotation's time left as shown: days and hours, hours and minutes, or minutes and seconds.
    static std::string FormatLeft(float seconds);
    const std::string& IdSkin() const { return _idSkin; }

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    void OnNewSkinOpened(Skins::OnNewSkinOpened& e);
    void OnTimer(Event::RegularTimerUpdateEvent& e);
    void StopTimer();

    Economy::EconomyManager* _economyManager = nullptr;
    const ProductConfig* _productConfig = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    const Skins::SkinsConfig* _skinsConfig = nullptr;
    ShopManager* _shopManager = nullptr;
    Player::PlayerManager* _playerManager = nullptr;
    std::string _idSkin;
    bool _listeningSkins = false;
    bool _listeningTimer = false;
};

}  // namespace Kerfuzz::Shop
