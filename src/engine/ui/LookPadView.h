#pragma once
// Hands the pointer to the look pad of the same object: dragging inside this rectangle turns the
// camera. Invisible unless given a colour with some alpha.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace Engine {
class LookPad;
}

namespace Engine::UI {

class LookPadView final : public Graphic, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    KERFUZZ_COMPONENT_TYPE(LookPadView)

    LookPadView() { color = {1, 1, 1, 0}; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool UsesDragThreshold() const override { return false; }

    void Awake() override;
    void Paint(const PaintContext& context) const override;

private:
    LookPad* pad_ = nullptr;
};

}  // namespace Engine::UI
