/*
 * Turns pointer positions into per-frame drag distances, flipping y because screen positions grow
 * downwards while Delta counts up.
 */
#include "engine/input/LookPad.h"

namespace Engine {

KERFUZZ_COMPONENT(LookPad);

void LookPad::PointerDown(glm::vec2 p) {
    pressed_ = true;
    last_ = p;
}

void LookPad::Drag(glm::vec2 p) {
    if (!pressed_) return;
    const glm::vec2 d = p - last_;
    last_ = p;
    delta_.Add({d.x, -d.y});
}

void LookPad::PointerUp() { pressed_ = false; }

}  // namespace Engine
