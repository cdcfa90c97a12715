#pragma once
// The input kit's hub: one place to read the player's movement, buttons and look input, in mobile mode
// from the on-screen controls and otherwise from mouse and gamepad as well. A touch switches it to
// mobile mode and a key or mouse button back, unless `autoMobile` is off.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class OnScreenJoystick;
class OnScreenButton;
class LookPad;

class InputHub final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(InputHub)

    bool mobileMode = false;
    bool autoMobile = true;
    OnScreenJoystick* joystick = nullptr;
    LookPad* lookPad = nullptr;
    OnScreenButton* crouchButton = nullptr;
    OnScreenButton* runButton = nullptr;
    OnScreenButton* jumpButton = nullptr;
    OnScreenButton* dashButton = nullptr;
    OnScreenButton* hitButton = nullptr;
    /// Look units per pixel dragged on the look pad (the mouse gives 0.1 per pixel).
    float lookPadSensitivity = 0.1f;
    /// Look units per second with the right stick pushed all the way.
    float stickLookSpeed = 35;
    /// The player's own scale of mouse and stick turning (settings), 1 as shipped.
    float mouseLookScale = 1;
    float stickLookScale = 1;

    bool IsMobile() const { return mobileMode; }
    /// The joystick as (x, 0, z).
    glm::vec3 MoveInput() const;
    bool Crouch() const;
    bool Run() const;
    bool Jump() const;
    bool Dash() const;
    bool Hit() const;
    /// Look input of this frame: the look pad's drag; outside mobile mode also the mouse and the right stick.
    glm::vec2 Look() const;

    void Update() override;
    void Read(ComponentReader& r) override;
};

}  // namespace Engine
