#pragma once
// What a desktop player sets beside music, sound and language: fullscreen or windowed, the keys of
// the character's actions, how fast mouse and stick turn the camera, and a colour-blind-safe pair of
// team colours. Each value is its own preference key, written at once; the save documents are untouched.
#include <array>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/input/KeyCode.h"

namespace Kerfuzz::Setting {

enum class KeyAction : int32_t { Jump = 0, Run = 1, Crouch = 2, Dash = 3, Hit = 4 };
inline constexpr int kKeyActionCount = 5;

class DesktopSettings : public Engine::IInitializable {
public:
    static constexpr const char* FULLSCREEN_KEY = "desktop_fullscreen";
    static constexpr const char* MOUSE_SENSITIVITY_KEY = "desktop_mouse_sensitivity";
    static constexpr const char* STICK_SENSITIVITY_KEY = "desktop_stick_sensitivity";
    static constexpr const char* COLOR_BLIND_KEY = "desktop_color_blind_palette";
    /// "desktop_key_Jump" ...
    static constexpr const char* KEY_PREFIX = "desktop_key_";
    static constexpr float MIN_SENSITIVITY = 0.1f;
    static constexpr float MAX_SENSITIVITY = 5.0f;

    void Inject(Engine::Container&) {}
    /// Reads every stored value (unreadable ones fall back to the defaults) and applies fullscreen.
    void Initialize() override;

    static std::string_view ActionName(KeyAction action);
    static Engine::KeyCode DefaultKey(KeyAction action);

    Engine::KeyCode KeyFor(KeyAction action) const { return _keys[static_cast<size_t>(action)]; }
    /// Binds `key` to `action`; an action already holding it takes the old key in exchange, so no
    /// key does two things. None and Escape (the way out of menus) are refused.
    bool SetKey(KeyAction action, Engine::KeyCode key);
    void ResetKeys();

    bool Fullscreen() const { return _fullscreen; }
    /// Stored, and applied to the window when there is one.
    void SetFullscreen(bool on);
    float MouseSensitivity() const { return _mouse; }
    float StickSensitivity() const { return _stick; }
    /// Clamped to MIN_SENSITIVITY..MAX_SENSITIVITY.
    void SetMouseSensitivity(float value);
    void SetStickSensitivity(float value);
    bool ColorBlindPalette() const { return _colorBlind; }
    void SetColorBlindPalette(bool on);
    /// Team 0 or 1 of a two-team level: red and blue, or blue and orange (safe for red-green blindness).
    glm::vec4 TeamColor(int team) const;

private:
    std::array<Engine::KeyCode, kKeyActionCount> _keys{};
    bool _fullscreen = false;
    float _mouse = 1.0f;
    float _stick = 1.0f;
    bool _colorBlind = false;
};

}  // namespace Kerfuzz::Setting
