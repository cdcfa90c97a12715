#pragma once
// The full-screen ad while the ad network shows one: the ad's placement, a countdown and a close
// button on a canvas above everything. While it is up the game's keys, axes and gamepad are idle
// and its clicks never reach the windows below. Closing a rewarded ad before its countdown ends
// forfeits the reward; an interstitial can be closed once its countdown has run.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class GameObject;
}
namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace Kerfuzz::Ad {

class AdOverlay : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(AdOverlay)
    static constexpr const char* PREFAB = "AdOverlay";

    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Whether the overlay is up.
    bool Showing() const { return _showing; }
    /// Presses the close button as a viewer would; false while it cannot be pressed yet.
    bool PressClose();

private:
    void Refresh();

    Engine::GameObject* _panel = nullptr;
    Engine::UI::Text* _title = nullptr;
    Engine::UI::Text* _countdown = nullptr;
    Engine::UI::Button* _closeButton = nullptr;
    Engine::UI::Text* _closeText = nullptr;
    Engine::UI::Button* _content = nullptr;
    bool _showing = false;
    float _timeScaleBefore = 1.0f;
};

}  // namespace Kerfuzz::Ad
