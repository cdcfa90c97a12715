/*
 * Sends pointer clicks and direct presses through one interactable check.
 */
#include "engine/ui/Button.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(Button);

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace Engine::UI
