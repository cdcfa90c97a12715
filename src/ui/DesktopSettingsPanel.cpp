/*
 * Connects the panel's buttons to DesktopSettings and shows the values held there. A click changes
 * a setting, then Refresh reads all of them back, so the labels follow the settings and not the
 * click. Rebinding spans frames: BeginRebind stores the waiting action and Update gives it the
 * next key pressed. Injection must come first, because the listeners and Refresh use both services
 * unchecked.
 */
#include "ui/DesktopSettingsPanel.h"

#include <fmt/format.h>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(DesktopSettingsPanel);

using Localization::LocalizationWrapper;
using Setting::KeyAction;

namespace {
// Gives null for a missing button or one without a text, which Refresh then skips.
Engine::UI::Text* LabelOf(Engine::UI::Button* b) {
    return b ? b->gameObject().GetComponentInChildren<Engine::UI::Text>(true) : nullptr;
}
void OnClick(Engine::UI::Button* b, std::function<void()> f) {
    if (!b) return;
    // Earlier listeners are dropped first, so a click runs one handler even if the button is wired
    // again.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(f));
}
}  // namespace

void DesktopSettingsPanel::Read(Engine::ComponentReader& r) {
    r.Ref("FullscreenButton", FullscreenButton);
    r.Ref("FullscreenText", FullscreenText);
    r.Ref("MouseLess", MouseLess);
    r.Ref("MouseMore", MouseMore);
    r.Ref("MouseText", MouseText);
    r.Ref("StickLess", StickLess);
    r.Ref("StickMore", StickMore);
    r.Ref("StickText", StickText);
    r.Ref("ColorBlindButton", ColorBlindButton);
    r.Ref("ColorBlindText", ColorBlindText);
    r.RefList("KeyButtons", KeyButtons);
    r.Ref("ResetKeysButton", ResetKeysButton);
}

void DesktopSettingsPanel::Inject(Engine::Container& c) {
    _settings = &c.Resolve<Setting::DesktopSettings>();
    _eventManager = &c.Resolve<EventManager>();
}

void DesktopSettingsPanel::Tap() { _eventManager->Send(Game_PlaySound{.Name = std::string("tap")}); }

void DesktopSettingsPanel::Awake() {
    OnClick(FullscreenButton, [this] { _settings->SetFullscreen(!_settings->Fullscreen()); Refresh(); Tap(); });
    OnClick(ColorBlindButton, [this] { _settings->SetColorBlindPalette(!_settings->ColorBlindPalette()); Refresh(); Tap(); });
    // The lambdas below copy this helper, so it stays usable after Awake returns.
    auto step = [this](bool mouse, float by) {
        if (mouse) _settings->SetMouseSensitivity(_settings->MouseSensitivity() + by);
        else _settings->SetStickSensitivity(_settings->StickSensitivity() + by);
        Refresh();
        Tap();
    };
    OnClick(MouseLess, [step] { step(true, -SENSITIVITY_STEP); });
    OnClick(MouseMore, [step] { step(true, SENSITIVITY_STEP); });
    OnClick(StickLess, [step] { step(false, -SENSITIVITY_STEP); });
    OnClick(StickMore, [step] { step(false, SENSITIVITY_STEP); });
    // The button's index is the action's number. Buttons beyond the action count get no handler,
    // as the cast would give an action that doesn't exist.
    for (size_t i = 0; i < KeyButtons.size() && i < static_cast<size_t>(Setting::kKeyActionCount); ++i)
        OnClick(KeyButtons[i], [this, i] { BeginRebind(static_cast<KeyAction>(i)); Tap(); });
    // A pending wait is dropped too, otherwise the next key press would change a binding just
    // reset.
    OnClick(ResetKeysButton, [this] { _settings->ResetKeys(); _waiting.reset(); Refresh(); Tap(); });
}

void DesktopSettingsPanel::OnEnable() {
    // Cleared before the refresh, so a reopened panel doesn't show the key prompt.
    _waiting.reset();
    // The on, off and key prompt texts are translated, so a language change has to redraw them.
    _eventManager->Subscribe<Event::LocalizationUpdateEvent>(this, &DesktopSettingsPanel::Refresh);
    Refresh();
}

void DesktopSettingsPanel::OnDisable() {
    _waiting.reset();
    _eventManager->Unsubscribe<Event::LocalizationUpdateEvent>(this, &DesktopSettingsPanel::Refresh);
}

void DesktopSettingsPanel::BeginRebind(KeyAction action) {
    // Choosing another action while one is waiting moves the wait to it, and the refresh puts the
    // old key name back.
    _waiting = action;
    Refresh();
}

void DesktopSettingsPanel::Update() {
    if (!_waiting) return;
    // Tested before the scan, so Escape cancels and can't be bound from here.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
        _waiting.reset();
        Refresh();
        return;
    }
    // Code 0 is left out. If several keys go down in one frame, the lowest code is taken and the
    // others are ignored.
    for (int k = 1; k < Engine::kKeyCodeCount; ++k) {
        const auto key = static_cast<Engine::KeyCode>(k);
        if (!Engine::Input::GetKeyDown(key)) continue;
        // A key the settings refuse leaves the action waiting, so the player can press another.
        if (_settings->SetKey(*_waiting, key)) _waiting.reset();
        Refresh();
        return;
    }
}

void DesktopSettingsPanel::Refresh() {
    auto onOff = [](bool on) { return LocalizationWrapper::GetLoc(on ? "On" : "Off"); };
    if (FullscreenText) FullscreenText->text = onOff(_settings->Fullscreen());
    if (ColorBlindText) ColorBlindText->text = onOff(_settings->ColorBlindPalette());
    // One decimal matches the step of 0.1 and hides the small float errors that repeated steps add
    // up.
    if (MouseText) MouseText->text = fmt::format("{:.1f}", _settings->MouseSensitivity());
    if (StickText) StickText->text = fmt::format("{:.1f}", _settings->StickSensitivity());
    for (size_t i = 0; i < KeyButtons.size() && i < static_cast<size_t>(Setting::kKeyActionCount); ++i) {
        const auto action = static_cast<KeyAction>(i);
        if (auto* text = LabelOf(KeyButtons[i]))
            text->text = _waiting == action ? LocalizationWrapper::GetLoc("Settings.PressKey")
                                            : std::string(Engine::KeyCodeName(_settings->KeyFor(action)));
    }
}

}  // namespace Kerfuzz::UI
