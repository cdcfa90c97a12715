#pragma once
// Draws an on-screen button of the same object (a round pad with a label or a picture, darker while
// held) and presses it while a pointer is down on it. Used for jump, emotion and the other actions.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Sprite.h"

namespace Engine {
class OnScreenButton;
}

namespace Engine::UI {

class OnScreenButtonView final : public Graphic, public IPointerDownHandler, public IPointerUpHandler {
public:
    KERFUZZ_COMPONENT_TYPE(OnScreenButtonView)

    std::string label;
    Sprite icon;
    glm::vec4 pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
    /// Label size, canvas units.
    float fontSize = 30;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void Awake() override;
    void Paint(const PaintContext& context) const override;
    void Read(ComponentReader& r) override;

private:
    OnScreenButton* button_ = nullptr;
};

}  // namespace Engine::UI
