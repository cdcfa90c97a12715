#pragma once
// Overrides the size a layout group gives its object; negative values mean "not set".
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class LayoutElement final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(LayoutElement)

    /// Left alone by the parent's layout group.
    bool ignoreLayout = false;
    float preferredWidth = -1;
    float preferredHeight = -1;
    /// Share of spare space when the group expands its children (0: none).
    float flexibleWidth = -1;
    float flexibleHeight = -1;

    void Read(ComponentReader& r) override;
};

}  // namespace Engine::UI
