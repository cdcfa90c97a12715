#pragma once
// Base of the game's click buttons: on a Button each click runs the action, then the click sound;
// on a Toggle only a switch to on does. A subclass writes the action in _on_click().
//
//   class OpenWindowBtn : public baseBtnClickHelper { void _on_click() override { ... } };
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "ui/MainSceneWindows.h"

class EventManager;
namespace Engine::UI {
class Button;
}

namespace Kerfuzz::UI {

struct OnWindowChanged;

class baseBtnClickHelper : public Engine::Component {
public:
    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    /// Wires the button or toggle; throws std::invalid_argument when the object has neither.
    void Awake() override;

    Engine::UI::Button* Btn() const { return _btn; }

protected:
    virtual void _on_click() = 0;
    void PlayClick();

    EventManager* _event_manager = nullptr;
    std::string _click_sound = "tap";
    Engine::UI::Button* _btn = nullptr;
};

/// Only clicks.
class EmptyBtnClickHelper : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(EmptyBtnClickHelper)

protected:
    void _on_click() override {}
};

/// Asks for its window. Hears every window change from its start until it is destroyed.
class OpenWindowBtn : public baseBtnClickHelper {
public:
    KERFUZZ_COMPONENT_TYPE(OpenWindowBtn)
    MainSceneWindows windowType = MainSceneWindows::None;

    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;

protected:
    void _on_click() override;
    virtual void OnWindowsChanged(const OnWindowChanged&) {}

private:
    void OnChanged(OnWindowChanged& e) { OnWindowsChanged(e); }
    bool _subscribed = false;
};

/// An OpenWindowBtn hidden while its own window is open.
class SettingOpenWindowBtn : public OpenWindowBtn {
public:
    KERFUZZ_COMPONENT_TYPE(SettingOpenWindowBtn)

protected:
    void OnWindowsChanged(const OnWindowChanged& e) override;
};

}  // namespace Kerfuzz::UI
