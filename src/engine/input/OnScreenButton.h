#pragma once
// An on-screen button's logic: held while a finger is on it, and a click flag for the one frame in
// which it went down. A gamepad button or a key can press it too. The UI draws it and reports pointers.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/KeyCode.h"
#include "engine/input/OnScreenControl.h"

namespace Engine {

class OnScreenButton final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(OnScreenButton)

    /// A GamepadButton value that also presses it; -1 for none.
    int gamepadButton = -1;
    /// A key that also presses it.
    KeyCode key = KeyCode::None;

    void PointerDown();
    void PointerUp();
    /// Held down by a pointer or by its bound button or key.
    bool IsPressed() const;
    /// Went down in this frame.
    bool IsClicked() const;

    void Read(ComponentReader& r) override;
    void OnDisable() override { pointerHeld_ = false; }

private:
    bool pointerHeld_ = false;
    FrameFlag click_;
};

}  // namespace Engine
