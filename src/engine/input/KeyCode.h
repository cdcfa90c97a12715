#pragma once
// Keys, mouse buttons and gamepad controls. Key values follow the usual game-engine numbering
// (ASCII for printable keys), which is what scene data stores.
#include <cstdint>
#include <string_view>

namespace Engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    Insert = 277, Home = 278, End = 279, PageUp = 280, PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308,
};
/// One past the highest key value.
inline constexpr int kKeyCodeCount = 512;

/// "Space", "LeftControl", "E", "F1"...; None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
/// The name KeyCodeFromName reads ("None" for a key without one).
std::string_view KeyCodeName(KeyCode key);

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

/// Buttons by position, whatever the pad prints on them (South is A on most pads).
enum class GamepadButton : int32_t {
    South = 0, East, West, North,
    Back, Guide, Start,
    LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};
inline constexpr int kGamepadButtonCount = 15;

enum class GamepadStick : int32_t { Left = 0, Right = 1 };

enum class TouchPhase : int32_t { Began = 0, Moved, Stationary, Ended, Canceled };

}  // namespace Engine
