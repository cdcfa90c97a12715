#pragma once
// A button: clicking it (press and release on it) calls its onClick listeners while it is interactable.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Button final : public Selectable, public IPointerClickHandler {
public:
    KERFUZZ_COMPONENT_TYPE(Button)

    UIEvent<> onClick;

    /// Clicks it as a pointer would (nothing when not interactable).
    void Press();
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace Engine::UI
