/*
 * Holds the desktop player's settings in memory and mirrors each change to the preferences store.
 * Initialize loads them and has to run before the getters mean anything, as the key array is only
 * zero-filled until then. Values are checked both when loaded and when set, because stored ones
 * may be anything. Initialize and SetKey together keep one rule: no two actions share a key.
 */
#include "progression/DesktopSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/Render.h"
#include "engine/render/Window.h"

namespace Kerfuzz::Setting {

namespace {
Engine::PreferencesStore& Prefs() { return Engine::PreferencesStore::Instance(); }
std::string KeyName(KeyAction a) { return std::string(DesktopSettings::KEY_PREFIX) + std::string(DesktopSettings::ActionName(a)); }
float ClampSensitivity(float v) {
    // NaN has to be caught first, since std::clamp's comparisons would let it through. Infinities
    // also become 1; finite values are limited, so 7 gives 5 and 0 gives 0.1.
    if (!std::isfinite(v)) return 1.0f;
    return std::clamp(v, DesktopSettings::MIN_SENSITIVITY, DesktopSettings::MAX_SENSITIVITY);
}
// The range test matters for stored integers, which are cast to KeyCode unchecked. kKeyCodeCount
// itself is already out of range.
bool Bindable(Engine::KeyCode key) {
    const int v = static_cast<int>(key);
    return key != Engine::KeyCode::None && key != Engine::KeyCode::Escape && v > 0 && v < Engine::kKeyCodeCount;
}
}  // namespace

// These words are part of the preference keys built by KeyName, so changing one would orphan the
// bindings players have stored under it.
std::string_view DesktopSettings::ActionName(KeyAction action) {
    switch (action) {
        case KeyAction::Jump: return "Jump";
        case KeyAction::Run: return "Run";
        case KeyAction::Crouch: return "Crouch";
        case KeyAction::Dash: return "Dash";
        case KeyAction::Hit: return "Hit";
    }
    return "?";
}

Engine::KeyCode DesktopSettings::DefaultKey(KeyAction action) {
    switch (action) {
        case KeyAction::Jump: return Engine::KeyCode::Space;
        case KeyAction::Run: return Engine::KeyCode::LeftShift;
        case KeyAction::Crouch: return Engine::KeyCode::LeftControl;
        case KeyAction::Dash: return Engine::KeyCode::F;
        case KeyAction::Hit: return Engine::KeyCode::E;
    }
    return Engine::KeyCode::None;
}

void DesktopSettings::Initialize() {
    // Defaults go in first, so an action whose stored key is missing or refused simply keeps its
    // own.
    for (int i = 0; i < kKeyActionCount; ++i) _keys[static_cast<size_t>(i)] = DefaultKey(static_cast<KeyAction>(i));
    // Stored bindings, each taken when it is a key; a set in which two actions share a key is not
    // the player's (they can't make one), so it gives way to the defaults whole.
    for (int i = 0; i < kKeyActionCount; ++i) {
        const auto action = static_cast<KeyAction>(i);
        if (!Prefs().HasKey(KeyName(action))) continue;
        const auto key = static_cast<Engine::KeyCode>(Prefs().GetInt(KeyName(action)));
        if (Bindable(key)) _keys[static_cast<size_t>(i)] = key;
        else Engine::Log::Warning("Setting {0}: {1} is not a key; the default is kept", KeyName(action), static_cast<int>(key));
    }
    // Compares each pair once, defaults included: a store holding only Jump = F clashes with
    // Dash's default F, and all five actions return to their defaults. Only memory changes; the
    // stored values stay.
    for (int i = 0; i < kKeyActionCount; ++i)
        for (int j = i + 1; j < kKeyActionCount; ++j)
            if (_keys[static_cast<size_t>(i)] == _keys[static_cast<size_t>(j)]) {
                Engine::Log::Warning("Settings: two actions share the key {0}; the default keys are used",
                                     Engine::KeyCodeName(_keys[static_cast<size_t>(i)]));
                for (int k = 0; k < kKeyActionCount; ++k) _keys[static_cast<size_t>(k)] = DefaultKey(static_cast<KeyAction>(k));
                // Ends both loops: the counters become 5, are stepped to 6, and fail their
                // conditions. It must follow the warning, which still uses i.
                i = j = kKeyActionCount;
            }
    _fullscreen = Prefs().GetInt(FULLSCREEN_KEY, 0) != 0;
    _mouse = ClampSensitivity(Prefs().GetFloat(MOUSE_SENSITIVITY_KEY, 1.0f));
    _stick = ClampSensitivity(Prefs().GetFloat(STICK_SENSITIVITY_KEY, 1.0f));
    _colorBlind = Prefs().GetInt(COLOR_BLIND_KEY, 0) != 0;
    // The window is touched only when its mode differs from the stored one, and there may be no
    // window at all.
    if (Engine::Window* w = Engine::Render::MainWindow(); w && w->fullscreen() != _fullscreen) w->SetFullscreen(_fullscreen);
    Engine::Log::Info("DesktopSettings initialized");
}

bool DesktopSettings::SetKey(KeyAction action, Engine::KeyCode key) {
    if (!Bindable(key)) {
        Engine::Log::Warning("Key {0} can't be bound to {1}", static_cast<int>(key), ActionName(action));
        return false;
    }
    const size_t index = static_cast<size_t>(action);
    // Read before anything is overwritten, as the other holder of the key receives it. From the
    // defaults, binding Jump to F gives Dash the Space key and then Jump F, and both are stored,
    // so the next start finds no clash.
    const Engine::KeyCode old = _keys[index];
    for (int i = 0; i < kKeyActionCount; ++i)
        if (static_cast<size_t>(i) != index && _keys[static_cast<size_t>(i)] == key) {
            _keys[static_cast<size_t>(i)] = old;
            Prefs().SetInt(KeyName(static_cast<KeyAction>(i)), static_cast<int32_t>(old));
        }
    _keys[index] = key;
    Prefs().SetInt(KeyName(action), static_cast<int32_t>(key));
    return true;
}

void DesktopSettings::ResetKeys() {
    for (int i = 0; i < kKeyActionCount; ++i) {
        const auto action = static_cast<KeyAction>(i);
        _keys[static_cast<size_t>(i)] = DefaultKey(action);
        // Deletes the stored keys rather than writing the defaults, so Initialize takes whatever
        // DefaultKey returns at the time.
        Prefs().DeleteKey(KeyName(action));
    }
}

void DesktopSettings::SetFullscreen(bool on) {
    _fullscreen = on;
    // Stored even without a window; Initialize applies it at the next start.
    Prefs().SetInt(FULLSCREEN_KEY, on ? 1 : 0);
    if (Engine::Window* w = Engine::Render::MainWindow()) w->SetFullscreen(on);
}

void DesktopSettings::SetMouseSensitivity(float value) {
    _mouse = ClampSensitivity(value);
    // The clamped value is stored, not the one passed in, so memory and preferences agree.
    Prefs().SetFloat(MOUSE_SENSITIVITY_KEY, _mouse);
}

void DesktopSettings::SetStickSensitivity(float value) {
    _stick = ClampSensitivity(value);
    Prefs().SetFloat(STICK_SENSITIVITY_KEY, _stick);
}

void DesktopSettings::SetColorBlindPalette(bool on) {
    _colorBlind = on;
    Prefs().SetInt(COLOR_BLIND_KEY, on ? 1 : 0);
}

glm::vec4 DesktopSettings::TeamColor(int team) const {
    // Okabe-Ito blue and orange stay apart for every common colour blindness.
    if (_colorBlind) return team == 0 ? glm::vec4(0.0f, 0.45f, 0.7f, 1) : glm::vec4(0.9f, 0.6f, 0.0f, 1);
    // Any team other than 0 gets the second colour, in both palettes.
    return team == 0 ? glm::vec4(0.9f, 0.2f, 0.2f, 1) : glm::vec4(0.2f, 0.4f, 0.95f, 1);
}

}  // namespace Kerfuzz::Setting
