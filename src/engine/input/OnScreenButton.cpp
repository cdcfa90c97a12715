/*
 * Merges a pointer, a gamepad button and a key into one held state and one click. Both queries
 * answer false while the component is inactive, whatever those sources say.
 */
#include "engine/input/OnScreenButton.h"

#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"

namespace Engine {

KERFUZZ_COMPONENT(OnScreenButton);

void OnScreenButton::PointerDown() {
    // A second down with no up between them raises no new click.
    if (!pointerHeld_) click_.Raise();
    pointerHeld_ = true;
}

void OnScreenButton::PointerUp() { pointerHeld_ = false; }

bool OnScreenButton::IsPressed() const {
    if (!isActiveAndEnabled()) return false;
    return pointerHeld_ || (gamepadButton >= 0 && Input::GetGamepadButton(static_cast<GamepadButton>(gamepadButton))) ||
           Input::GetKey(key);
}

bool OnScreenButton::IsClicked() const {
    // A hidden button can't be pressed.
    if (!isActiveAndEnabled()) return false;
    return click_.IsSet() ||
           (gamepadButton >= 0 && Input::GetGamepadButtonDown(static_cast<GamepadButton>(gamepadButton))) ||
           Input::GetKeyDown(key);
}

void OnScreenButton::Read(ComponentReader& r) {
    r.Field("gamepadButton", gamepadButton);
    int k = static_cast<int>(key);
    // The value passes through an int, and key keeps its old value when Field returns false.
    if (r.Field("key", k)) key = static_cast<KeyCode>(k);
}

}  // namespace Engine
