#pragma once
// The on-screen joystick's logic: a drag from its centre gives a vector of length 0..1 (the offset
// divided by the radius, clamped). With no finger on it, it follows the "Horizontal" and "Vertical"
// axes, so keyboards and gamepads steer through the same control. The UI places and draws it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {

class OnScreenJoystick final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(OnScreenJoystick)

    /// Drag distance in pixels that gives a full-length vector.
    float radius = 100;
    /// Follow the named axes while nobody drags the stick.
    bool useAxesWhenIdle = true;
    /// Screen position of the stick's centre, pixels from the top-left corner.
    glm::vec2 centre{0.0f};

    void PointerDown(glm::vec2 screenPosition);
    void Drag(glm::vec2 screenPosition);
    void PointerUp();
    bool IsDragging() const { return dragging_; }

    /// Length 0..1; x right, y up.
    glm::vec2 Vector() const;
    float Horizontal() const { return Vector().x; }
    float Vertical() const { return Vector().y; }
    /// Where to draw the knob: pixels from the centre (screen axes), at most `radius` away.
    glm::vec2 KnobOffset() const;

    void Read(ComponentReader& r) override;
    void OnDisable() override { PointerUp(); }

private:
    bool dragging_ = false;
    glm::vec2 pointer_{0.0f};
};

}  // namespace Engine
