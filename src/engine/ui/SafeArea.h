#pragma once
// Fits its rectangle to the screen's safe area (the part not covered by notches or rounded corners):
// it sets the anchors from the safe area at every layout. Put it on a full-screen panel under a canvas.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class SafeArea final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(SafeArea)
};

}  // namespace Engine::UI
