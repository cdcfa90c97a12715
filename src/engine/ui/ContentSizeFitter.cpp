/*
 * Reads the fit mode of each axis from component data.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/SceneLoader.h"

namespace Engine::UI {

KERFUZZ_COMPONENT(ContentSizeFitter);

void ContentSizeFitter::Read(ComponentReader& r) {
    auto mode = [&](const char* field, FitMode& out) {
        // A missing field or a rejected value such as 1 leaves the current mode untouched.
        int v = 0;
        if (!r.Field(field, v)) return;
        if (v == 0 || v == 2) out = static_cast<FitMode>(v);
        else r.FieldError(field, "expected 0 (Unconstrained) or 2 (PreferredSize)");
    };
    mode("horizontalFit", horizontalFit);
    mode("verticalFit", verticalFit);
}

}  // namespace Engine::UI
