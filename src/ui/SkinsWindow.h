/*
 * A panel knows only its skin id and a callback, while the window makes all decisions. The window
 * passes itself into each panel through Setting, and the panel hands itself back on a press, so
 * ChoseSkin can read the id and move the worn mark. InjectWindow has to run before a tab is
 * opened, as opening one uses the injected managers.
 */
#pragma once
// The wardrobe: three tabs (body colours, faces, emotions) list every skin in three groups: owned,
// offered in the shop now, and neither. Choosing a skin dresses the menu character; an owned one is
// also worn; an offered one can be bought through the confirmation window.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "progression/SkinData.h"
#include "ui/Window.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
class ContentSizeFitter;
}  // namespace Engine::UI
namespace Kerfuzz::Skins {
class SkinsManager;
class SkinsConfig;
}  // namespace Kerfuzz::Skins
namespace Kerfuzz::Player {
class PlayerManager;
}
namespace Kerfuzz::Shop {
class ShopManager;
}

namespace Kerfuzz::UI {

class SkinPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SkinPanel)
    using OnButtonClick = std::function<void(SkinPanel*)>;

    Engine::UI::Image* SkinIcon = nullptr;
    Engine::GameObject* UseIcon = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    const std::string& SkinId() const { return _skinId; }
    // Can be called repeatedly on one panel: the new action replaces the earlier one, and an empty
    // action leaves the button without a listener.
    void Setting(const std::string& icon, bool isUse, const std::string& skinId, OnButtonClick action);
    void ChangeUse(bool isUse);
    void SetActive(bool isActive) { gameObject().SetActive(isActive); }
    Engine::UI::Button* ButtonOf() const { return _button; }

private:
    Engine::UI::Button* _button = nullptr;
    std::string _skinId;
};

class SkinsWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(SkinsWindow)

    Engine::UI::Text* HeaderText = nullptr;
    Engine::UI::Image* RarityBack = nullptr;
    Engine::UI::Text* RarityText = nullptr;
    Engine::GameObject* OpenHeader = nullptr;
    Engine::GameObject* HeaderContent = nullptr;
    // The panels placed in the scene, followed by the copies FillGroup appends; the first one is
    // the template for copying, so a group needs at least one.
    std::vector<SkinPanel*> HeaderSkinPanels;
    Engine::GameObject* ShopHeader = nullptr;
    Engine::GameObject* ShopContent = nullptr;
    std::vector<SkinPanel*> ShopSkinPanels;
    Engine::GameObject* CloseHeader = nullptr;
    Engine::GameObject* CloseContent = nullptr;
    std::vector<SkinPanel*> CloseSkinPanels;
    Engine::UI::ContentSizeFitter* ContentSizeFitter = nullptr;
    Engine::UI::Button* ColorBodyButton = nullptr;
    Engine::UI::Button* FaceButton = nullptr;
    Engine::UI::Button* EmotionButton = nullptr;
    // Sprite names for the selected tab's button and, below, for the other tabs' buttons.
    std::string ActiveButtonImage;
    std::string UnactiveButtonImage;
    Engine::UI::Button* ShopOpenBtn = nullptr;

    MainSceneWindows Type() const override { return MainSceneWindows::Skins; }
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void Open() override;

    void OpenColorBodySkin();
    void OpenFaceSkin();
    void OpenEmotionSkin();
    // Does nothing for null. A skin that is not owned is previewed without becoming the worn one.
    void ChoseSkin(SkinPanel* skinPanel);
    void OnButtonBuy();
    const std::string& CurSkin() const { return _curSkin; }

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    void OpenTab(Engine::UI::Button* tab, std::vector<const Skins::BaseSkinData*> skins);
    // Takes the skins by value because it sorts them, and the panels by reference because it may
    // add to them.
    void FillGroup(std::vector<SkinPanel*>& panels, std::vector<const Skins::BaseSkinData*> skins);
    void ShowHeader(const std::string& id);
    void Tap();

    const Skins::SkinsConfig* _skinsConfig = nullptr;
    Skins::SkinsManager* _skinsManager = nullptr;
    Player::PlayerManager* _playerManager = nullptr;
    Shop::ShopManager* _shopManager = nullptr;
    // The panel bearing the worn mark on the open tab, or null if the worn skin is not listed
    // there.
    SkinPanel* _activeSkinPanel = nullptr;
    // The last skin chosen, owned or not; empty until the first choice, and kept when the tab
    // changes.
    std::string _curSkin;
};

}  // namespace Kerfuzz::UI
