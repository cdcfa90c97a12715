#pragma once
// The offer to switch interstitial ads off for good: its menu button and its popup. The purchase
// first restores earlier purchases, so a player who already owns it is not charged again.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "ui/baseBtnClickHelper.h"

class EventManager;
namespace IAP {
class InAppManager;
}
namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace Kerfuzz::Ad {

class AdManager;

class NoAdsButton : public UI::baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(NoAdsButton)
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDestroy() override;

protected:
    void _on_click() override;

private:
    void OnAdDisabled();
    AdManager* _ad_manager = nullptr;
};

class NoAdsOfferPopup : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(NoAdsOfferPopup)
    Engine::UI::Button* buyBtn = nullptr;
    Engine::UI::Button* closeBtn = nullptr;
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
    void Buy();

    AdManager* _ad_manager = nullptr;
    EventManager* _event_manager = nullptr;
    IAP::InAppManager* _inapp_manager = nullptr;
};

}  // namespace Kerfuzz::Ad
