#pragma once
// The look pad's logic: an area of the screen where dragging a finger turns the camera. Reports the
// distance dragged in each frame.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/OnScreenControl.h"

namespace Engine {

class LookPad final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(LookPad)

    void PointerDown(glm::vec2 screenPosition);
    void Drag(glm::vec2 screenPosition);
    void PointerUp();
    bool IsPressed() const { return pressed_; }
    /// Pixels dragged in this frame; x right, y up.
    glm::vec2 Delta() const { return isActiveAndEnabled() ? delta_.Get() : glm::vec2(0.0f); }

    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
    glm::vec2 last_{0.0f};
    FrameSum delta_;
};

}  // namespace Engine
