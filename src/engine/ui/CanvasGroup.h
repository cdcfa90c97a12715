#pragma once
// Fades, locks or lets clicks through a whole subtree: alpha multiplies the colours below it,
// interactable false makes its controls refuse input, blocksRaycasts false makes it invisible to pointers.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class CanvasGroup final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(CanvasGroup)

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    /// The product of every enabled group's alpha from `go` up.
    static float AlphaOf(const GameObject& go);
    /// False when an enabled group above `go` (or on it) is not interactable.
    static bool AllowsInteraction(const GameObject& go);
    static bool BlocksRaycasts(const GameObject& go);

    void Read(ComponentReader& r) override;
};

}  // namespace Engine::UI
