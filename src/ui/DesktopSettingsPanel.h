#pragma once
// The desktop part of the settings window: fullscreen, mouse and stick turning speed, the
// colour-blind palette, and the key of each action (click one, then press the new key; Escape
// cancels), with a reset to the shipped keys.
#include <optional>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "progression/DesktopSettings.h"

class EventManager;
namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace Kerfuzz::UI {

class DesktopSettingsPanel : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DesktopSettingsPanel)
    /// Sensitivity changes by this much per click.
    static constexpr float SENSITIVITY_STEP = 0.1f;

    Engine::UI::Button* FullscreenButton = nullptr;
    Engine::UI::Text* FullscreenText = nullptr;
    Engine::UI::Button* MouseLess = nullptr;
    Engine::UI::Button* MouseMore = nullptr;
    Engine::UI::Text* MouseText = nullptr;
    Engine::UI::Button* StickLess = nullptr;
    Engine::UI::Button* StickMore = nullptr;
    Engine::UI::Text* StickText = nullptr;
    Engine::UI::Button* ColorBlindButton = nullptr;
    Engine::UI::Text* ColorBlindText = nullptr;
    /// One per action, in KeyAction order; each with a Text below it.
    std::vector<Engine::UI::Button*> KeyButtons;
    Engine::UI::Button* ResetKeysButton = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Waits for the next key for `action`.
    void BeginRebind(Setting::KeyAction action);
    std::optional<Setting::KeyAction> Rebinding() const { return _waiting; }
    void Refresh();

private:
    void Tap();
    Setting::DesktopSettings* _settings = nullptr;
    EventManager* _eventManager = nullptr;
    std::optional<Setting::KeyAction> _waiting;
};

}  // namespace Kerfuzz::UI
