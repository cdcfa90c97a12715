#pragma once
// Children in a column, top to bottom.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Engine::UI {

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    KERFUZZ_COMPONENT_TYPE(VerticalLayoutGroup)
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace Engine::UI
