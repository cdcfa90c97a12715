/*
 * Connects clicks to the event bus. Awake binds to the Button or Toggle on the same object, and a
 * press then runs the subclass's _on_click and sends the click sound. OpenWindowBtn sends
 * ChangeWindow as its action; the OnWindowChanged event comes back through OnChanged to the
 * virtual OnWindowsChanged, where SettingOpenWindowBtn shows or hides itself.
 */
#include "ui/baseBtnClickHelper.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(EmptyBtnClickHelper);
KERFUZZ_COMPONENT(OpenWindowBtn);
KERFUZZ_COMPONENT(SettingOpenWindowBtn);

void baseBtnClickHelper::Inject(Engine::Container& c) { _event_manager = &c.Resolve<EventManager>(); }

void baseBtnClickHelper::Read(Engine::ComponentReader& r) { r.Field("clickSound", _click_sound); }

void baseBtnClickHelper::PlayClick() { _event_manager->Send(Game_PlaySound{.Name = _click_sound}); }

void baseBtnClickHelper::Awake() {
    // A Button wins when the object has both. With a Toggle _btn stays null, and so does Btn().
    if ((_btn = GetComponent<Engine::UI::Button>())) {
        _btn->onClick.AddListener([this] { _on_click(); });
        _btn->onClick.AddListener([this] { PlayClick(); });
    } else if (auto* toggle = GetComponent<Engine::UI::Toggle>()) {
        toggle->onValueChanged.AddListener([this](bool on) {
            if (!on) return;
            _on_click();
            PlayClick();
        });
    } else {
        throw std::invalid_argument(fmt::format("Cant find Button or Toggle component on {0}", gameObject().Path()));
    }
}

void OpenWindowBtn::Read(Engine::ComponentReader& r) {
    baseBtnClickHelper::Read(r);
    r.Field("windowType", windowType);
}

void OpenWindowBtn::Start() {
    if (_subscribed) return;
    _event_manager->Subscribe<OnWindowChanged>(this, &OpenWindowBtn::OnChanged);
    _subscribed = true;
}

// The subscription lasts until here, not just until the object is disabled: SettingOpenWindowBtn
// deactivates its own object and has to hear the next window change to show itself again.
void OpenWindowBtn::OnDestroy() {
    if (_subscribed) _event_manager->Unsubscribe<OnWindowChanged>(this, &OpenWindowBtn::OnChanged);
    _subscribed = false;
}

void OpenWindowBtn::_on_click() { _event_manager->Send(ChangeWindow{.Type = windowType}); }

void SettingOpenWindowBtn::OnWindowsChanged(const OnWindowChanged& e) {
    if (e.Window) gameObject().SetActive(e.Window->Type() != windowType);
}

}  // namespace Kerfuzz::UI
