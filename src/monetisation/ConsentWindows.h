#pragma once
// The consent window the ad SDK needs in some regions (accept only), the privacy-policy button, the
// rate-us window and its menu button.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "ui/baseBtnClickHelper.h"

class EventManager;
namespace Engine::UI {
class Button;
}

namespace Kerfuzz::Ad {
class AdManager;
}
namespace Kerfuzz::RateUs {
class RateUsManager;
}

namespace Kerfuzz::UI {

class GDPRWindow : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(GDPRWindow)
    Engine::UI::Button* acceptButton = nullptr;

    void Read(Engine::ComponentReader& r) override;
    /// Subscribes, then hides, or shows at once when the SDK asked before this window existed.
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnDestroy() override;
    void AcceptGDPR();

private:
    void Show();
    EventManager* _eventManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
};

/// Opens the publisher's privacy policy (deployment setting PrivacyPolicyUrl).
class PrivacyBtn : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(PrivacyBtn)

protected:
    void _on_click() override;
};

class RateUsWindow : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RateUsWindow)
    Engine::UI::Button* CancelButton = nullptr;
    Engine::UI::Button* CloseButton = nullptr;
    Engine::UI::Button* AcceptButton = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnOpen();
    RateUs::RateUsManager* _rateUsManager = nullptr;
    EventManager* _eventManager = nullptr;
    bool _showOnAwake = false;
};

/// The menus' rate-us button: shown until the player has rated.
class OpenRateUsWindow : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(OpenRateUsWindow)
    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDestroy() override;

protected:
    void _on_click() override;

private:
    void Refresh();
    RateUs::RateUsManager* _rateUsManager = nullptr;
};

}  // namespace Kerfuzz::UI
