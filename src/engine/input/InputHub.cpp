/*
 * Combines the on-screen controls and the hardware input into one set of player queries. Update
 * picks the mode from the kind of input it sees, Look uses that mode to decide whether mouse and
 * right stick count, and the button queries ask the linked controls. Read fills in those links,
 * and one left null reads as no input.
 */
#include "engine/input/InputHub.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/LookPad.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"

namespace Engine {

KERFUZZ_COMPONENT(InputHub);

namespace {
bool Pressed(const OnScreenButton* b) { return b && b->IsPressed(); }
}  // namespace

glm::vec3 InputHub::MoveInput() const {
    if (!joystick) return glm::vec3(0.0f);
    const glm::vec2 v = joystick->Vector();
    return {v.x, 0, v.y};
}

bool InputHub::Crouch() const { return Pressed(crouchButton); }
bool InputHub::Run() const { return Pressed(runButton); }
bool InputHub::Jump() const { return Pressed(jumpButton); }
bool InputHub::Dash() const { return Pressed(dashButton); }
bool InputHub::Hit() const { return Pressed(hitButton); }

glm::vec2 InputHub::Look() const {
    glm::vec2 look = lookPad ? lookPad->Delta() * lookPadSensitivity : glm::vec2(0.0f);
    if (!mobileMode) {
        look += glm::vec2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")) * mouseLookScale;
        // The stick holds a position rather than a movement, so it is multiplied by the frame
        // time: fully right for 0.02 s at scale 1 adds 35 * 0.02 = 0.7. Unscaled time keeps the
        // turning speed independent of the game's time scale.
        look += Input::GetGamepadStick(GamepadStick::Right) * stickLookSpeed * stickLookScale * Time::unscaledDeltaTime();
    }
    return look;
}

void InputHub::Update() {
    if (!autoMobile) return;
    // Touch is tested first, so it wins over a key in the same frame; with neither, the mode stays
    // as it was.
    if (Input::touchCount() > 0)
        mobileMode = true;
    else if (Input::anyKey())
        mobileMode = false;
}

void InputHub::Read(ComponentReader& r) {
    r.Field("mobileMode", mobileMode);
    r.Field("autoMobile", autoMobile);
    r.Field("lookPadSensitivity", lookPadSensitivity);
    r.Field("stickLookSpeed", stickLookSpeed);
    r.Ref("joystick", joystick);
    r.Ref("lookPad", lookPad);
    r.Ref("crouchButton", crouchButton);
    r.Ref("runButton", runButton);
    r.Ref("jumpButton", jumpButton);
    r.Ref("dashButton", dashButton);
    r.Ref("hitButton", hitButton);
}

}  // namespace Engine
