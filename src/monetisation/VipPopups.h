#pragma once
// The VIP offer on the main menu: its button, the popup that offers the subscription or its daily
// gift, and the subscription's details with the purchase. The popups open on their bus events and
// close on any window change.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "ui/baseBtnClickHelper.h"

class EventManager;
namespace IAP {
class InAppManager;
}
namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI

namespace Kerfuzz::Vip {

class VipManager;

class VipBtn : public UI::baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(VipBtn)
    std::string noVipSprite;
    std::string vipSprite;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;

protected:
    void _on_click() override;

private:
    void Refresh();
    void OnStoreEndInit();

    VipManager* _vip_manager = nullptr;
    IAP::InAppManager* _in_app_manager = nullptr;
    Engine::UI::Image* _img = nullptr;
};

class BuyVipPopup : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BuyVipPopup)
    Engine::UI::Button* buyBtn = nullptr;
    std::vector<Engine::UI::Button*> closeBtns;
    Engine::UI::Text* price = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Open();
    void Close();

private:
    VipManager* _vip_manager = nullptr;
    EventManager* _event_manager = nullptr;
};

class VipDetailsPopup : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(VipDetailsPopup)
    Engine::UI::Text* priceText = nullptr;
    Engine::UI::Text* rulseText = nullptr;
    Engine::UI::Button* buyBtn = nullptr;
    std::vector<Engine::UI::Button*> closeBtns;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Open();
    void Close();

private:
    EventManager* _event_manager = nullptr;
    VipManager* _vip_manager = nullptr;
};

/// Text of `term` with its {0}, {1} places filled.
std::string Translate(const std::string& term, const std::string& a0 = {}, const std::string& a1 = {});

}  // namespace Kerfuzz::Vip
