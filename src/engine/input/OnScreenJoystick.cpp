/*
 * Turns a pointer position, or the named axes when idle, into a stick vector and a knob position.
 * Vector flips screen y so that up is positive, and KnobOffset flips it back for drawing.
 */
#include "engine/input/OnScreenJoystick.h"

#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"

namespace Engine {

KERFUZZ_COMPONENT(OnScreenJoystick);

void OnScreenJoystick::PointerDown(glm::vec2 p) {
    dragging_ = true;
    pointer_ = p;
}

void OnScreenJoystick::Drag(glm::vec2 p) {
    if (dragging_) pointer_ = p;
}

void OnScreenJoystick::PointerUp() { dragging_ = false; }

glm::vec2 OnScreenJoystick::KnobOffset() const {
    if (!dragging_) {
        const glm::vec2 v = Vector();
        return glm::vec2(v.x, -v.y) * radius;
    }
    glm::vec2 d = pointer_ - centre;
    const float len = glm::length(d);
    if (len > radius && len > 0) d *= radius / len;
    return d;
}

glm::vec2 OnScreenJoystick::Vector() const {
    glm::vec2 v(0.0f);
    if (dragging_) {
        if (radius <= 0) return v;
        const glm::vec2 d = pointer_ - centre;
        // With radius 100, a pointer 30 right of and 40 below the centre gives (0.3, -0.4).
        v = glm::vec2(d.x, -d.y) / radius;
    } else if (useAxesWhenIdle && isActiveAndEnabled()) {
        v = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    }
    const float len = glm::length(v);
    // Axes at (1, 1) have length 1.41 and shrink to about (0.71, 0.71), so diagonals are not
    // stronger; shorter vectors keep their length.
    return len > 1 ? v / len : v;
}

void OnScreenJoystick::Read(ComponentReader& r) {
    r.Field("radius", radius);
    r.Field("useAxesWhenIdle", useAxesWhenIdle);
    r.Field("centre", centre);
}

}  // namespace Engine
