#pragma once
// Clips everything below it to its rectangle, for drawing and for pointers (scroll view ports).
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class RectMask2D final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(RectMask2D)
};

}  // namespace Engine::UI
