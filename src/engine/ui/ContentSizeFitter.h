#pragma once
// Sizes its rectangle to what it contains (the preferred size of its layout group or text), per axis.
// The rectangle's anchors should be equal on a fitted axis (the fit sets sizeDelta).
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine::UI {

class ContentSizeFitter final : public Component {
public:
    KERFUZZ_COMPONENT_TYPE(ContentSizeFitter)

    enum class FitMode : int32_t { Unconstrained = 0, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Read(ComponentReader& r) override;
};

}  // namespace Engine::UI
