#pragma once
// Draws the on-screen joystick of the same object (a ring and a knob) and hands it the pointer:
// the stick's centre and radius follow this rectangle (its centre, half its width).
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace Engine {
class OnScreenJoystick;
}

namespace Engine::UI {

class OnScreenJoystickView final : public Graphic,
                                   public IPointerDownHandler,
                                   public IPointerUpHandler,
                                   public IDragHandler {
public:
    KERFUZZ_COMPONENT_TYPE(OnScreenJoystickView)

    glm::vec4 knobColor{1.0f, 1.0f, 1.0f, 0.85f};
    /// Knob diameter as a share of the ring's.
    float knobScale = 0.45f;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool UsesDragThreshold() const override { return false; }

    void Awake() override;
    void Paint(const PaintContext& context) const override;
    void Read(ComponentReader& r) override;

private:
    void Place() const;
    OnScreenJoystick* stick_ = nullptr;
};

}  // namespace Engine::UI
