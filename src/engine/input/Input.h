#pragma once
// Keyboard, mouse, touch and gamepad state for the current frame, and named axes.
//
//   if (Engine::Input::GetKeyDown(Engine::KeyCode::Space)) Jump();
//   float h = Engine::Input::GetAxis("Horizontal");   // A/D, arrows, left stick: -1..1
//
// The frame loop's input phase (Input::Install) takes the events that arrived since the last frame:
// SDL's, when a window exists, and injected ones (tests, the autopilot) queued with SetKey & co, so an
// injected key goes down in the next frame exactly as a real one would. Axis overrides replace an
// axis's value until cleared.
//
// Axes: "Horizontal" (A/D, Left/Right arrows, left stick x), "Vertical" (S/W, Down/Up arrows, left stick
// y), "Mouse X" / "Mouse Y" (mouse movement this frame, 0.1 per pixel, up positive), "Mouse ScrollWheel".
// Positions are window pixels from the top-left corner.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

union SDL_Event;

namespace Engine {

struct Touch {
    int64_t fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement this frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    /// Adds the input phase to the frame loop (once after each Loop::Reset).
    static void Install();
    /// Forgets every state, override, queued event and listener (tests).
    static void Reset();
    /// Starts a frame: clears the one-frame flags, applies queued and SDL events, updates the axes.
    static void BeginFrame();

    // ---- keyboard and mouse --------------------------------------------------------------------
    static bool GetKey(KeyCode key);
    /// Went down / up this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool GetMouseButton(MouseButton button);
    static bool GetMouseButtonDown(MouseButton button);
    static bool GetMouseButtonUp(MouseButton button);
    static glm::vec2 mousePosition();
    /// Movement this frame, pixels.
    static glm::vec2 mouseDelta();
    static float mouseScrollDelta();

    // ---- axes ----------------------------------------------------------------------------------
    /// Smoothed the usual way for keys (3 units per second towards the target, snapping through 0);
    /// sticks and overrides are used as they are. Unknown names log one error and read 0.
    static float GetAxis(std::string_view name);
    /// Without smoothing: -1, 0 or 1 for keys.
    static float GetAxisRaw(std::string_view name);
    static void SetAxisOverride(std::string_view name, float value);
    static void ClearAxisOverride(std::string_view name);
    static void ClearAxisOverrides();

    // ---- touch ---------------------------------------------------------------------------------
    static int touchCount();
    static Touch GetTouch(int index);
    /// Some finger is on the screen.
    static bool AnyTouchHeld();

    // ---- gamepad (the first one connected) -----------------------------------------------------
    static bool GamepadConnected();
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    /// -1..1 each way, up positive, with a radial dead zone.
    static glm::vec2 GetGamepadStick(GamepadStick stick);

    // ---- blocking ------------------------------------------------------------------------------
    /// While blocked (a full-screen ad on top), keys, axes and the gamepad read as idle; the mouse
    /// and touches still reach the UI, whose top layer takes them.
    static void SetGameInputBlocked(bool blocked);
    static bool GameInputBlocked();

    // ---- injection (applied in the next input phase, in the order given) ---------------------------
    static void SetKey(KeyCode key, bool down);
    static void SetMouseButton(MouseButton button, bool down);
    static void SetMousePosition(glm::vec2 position);
    static void InjectTouch(int64_t fingerId, glm::vec2 position, TouchPhase phase);
    static void SetGamepadButton(GamepadButton button, bool down);
    static void SetGamepadStick(GamepadStick stick, glm::vec2 value);

    // ---- SDL -----------------------------------------------------------------------------------
    /// Called with every SDL event the input phase takes (the UI and the window need them too).
    static int AddEventListener(std::function<void(const SDL_Event&)> listener);
    static void RemoveEventListener(int id);
    /// The window asked to close.
    static bool quitRequested();
    /// Frame in which an input event raised now is seen: this one during the input phase, else the next.
    static int64_t eventFrame();
};

}  // namespace Engine
