#pragma once
// Base of the controls (buttons, toggles, drop-downs, scroll bars): whether it takes input, and the
// colour tint of its target graphic for each state (normal, highlighted, pressed, disabled).
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace Engine::UI {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    struct ColorBlock {
        glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    /// Tinted by state; the graphic on the same object unless set.
    Graphic* targetGraphic = nullptr;
    ColorBlock colors;

    /// Interactable, enabled, and no canvas group above forbids it.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return hovered_; }
    /// The tint for the current state.
    glm::vec4 StateColor() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void Read(ComponentReader& r) override;

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace Engine::UI
