#pragma once
// Children in a row, left to right.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Engine::UI {

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    KERFUZZ_COMPONENT_TYPE(HorizontalLayoutGroup)
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace Engine::UI
