/*
 * Keeps the pressed and hovered flags from pointer events and turns them into a tint for the
 * target graphic. Update recomputes the tint instead of the event handlers, so a change of the
 * interactable flag or of a canvas group shows as well.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

glm::vec4 Selectable::StateColor() const {
    // The order is the priority: disabled beats pressed, and pressed beats hovered.
    if (!IsInteractable()) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    if (hovered_) return colors.highlightedColor;
    return colors.normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}
// Clears the flag without asking IsInteractable, so a control that was locked while held does not
// stay pressed.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void Selectable::OnPointerEnter(const PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(const PointerEventData&) { hovered_ = false; }

void Selectable::Awake() {
    RectTransform::Of(gameObject());
    // A graphic assigned earlier is kept.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::Update() {
    if (targetGraphic) targetGraphic->stateTint = StateColor();
}

void Selectable::OnDisable() {
    // Both flags are dropped so that enabling the control again does not show an old press or
    // hover.
    pressed_ = hovered_ = false;
    if (targetGraphic) targetGraphic->stateTint = colors.disabledColor;
}

void Selectable::Read(ComponentReader& r) {
    r.Field("interactable", interactable);
    r.Ref("targetGraphic", targetGraphic);
    Graphic::ReadColor(r, "normalColor", colors.normalColor);
    Graphic::ReadColor(r, "highlightedColor", colors.highlightedColor);
    Graphic::ReadColor(r, "pressedColor", colors.pressedColor);
    Graphic::ReadColor(r, "disabledColor", colors.disabledColor);
}

}  // namespace Engine::UI
